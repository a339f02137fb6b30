/*
 * Checks the registry that gives component classes named fields and handlers, using small
 * components registered under test names. The suite registers them once, and the tests then look
 * classes up by name, write fields from JSON, dump them back and call handlers. Plain values need
 * no scene and go through a stub scope, while references, events and handlers run against a real
 * Engine because they depend on objects being alive. Event order is checked by letting the
 * components append to one vector per test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/scene/Event.h"
#include "engine/system/Log.h"
#include "engine/templates/ClassBuilder.h"
#include "engine/templates/FieldCodec.h"

using namespace tw;

namespace {

enum class Layout { Wide, Tall };

// Has a field for each kind the listing test expects, from bool to event. The peer field refers to
// the class itself, so a reference can be checked without a second registered type.
class Settings : public Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 0.f;
    std::string title;
    Color tint;
    Vec2 offset;
    Layout layout = Layout::Wide;
    Ease ease = Ease::OutExpo;
    std::vector<std::string> tags;
    TemplateRef next;
    Ref<SceneObject> target;
    Ref<Settings> peer;
    Event onDone;

    // Not registered, so it does not show up in the JSON. It stays null until a test points it at
    // its own vector, and without one Ping and Pong do nothing.
    std::vector<std::string>* calls = nullptr;
    void Ping() {
        if (calls) calls->push_back(Owner()->Name() + ".Ping");
    }
    // Not registered as a handler, so CallHandler finds no "Pong"; the event tests reach it
    // through a member pointer instead.
    void Pong() {
        if (calls) calls->push_back(Owner()->Name() + ".Pong");
    }
};

// Adds one field to the 13 of Settings, so its registered list must come to 14.
class Extended : public Settings {
public:
    int extra = 0;
};

// Has no registration that succeeds: one test dumps it as an unknown class, another tries to
// register it under a name already taken.
class NotSettings : public Component {};

class IClosable {
public:
    virtual ~IClosable() = default;
    virtual void Close() = 0;
};

// Registered without fields or handlers of its own. A call to "Close" has to find the handler of
// IClosable, which then reaches this override through the virtual call.
class Door : public Component, public IClosable {
public:
    int closed = 0;
    void Close() override { ++closed; }
};

// May run more than once, and one test does so to see that nothing doubles. The order of the
// fields is part of what is tested, so a new field must also go into the expected list of the
// listing test.
void RegisterTestClasses() {
    // These names are the JSON spelling of the values, and their order is the one in the error
    // text "one of: Wide, Tall".
    Registry::Enum<Layout>({{"Wide", Layout::Wide}, {"Tall", Layout::Tall}});
    Registry::Class<Settings>("TestSettings")
        .Field("flag", &Settings::flag)
        .Field("count", &Settings::count)
        .Field("speed", &Settings::speed)
        .Field("title", &Settings::title)
        .Field("tint", &Settings::tint)
        .Field("offset", &Settings::offset)
        .Field("layout", &Settings::layout)
        .Field("ease", &Settings::ease)
        .Field("tags", &Settings::tags)
        .Field("next", &Settings::next)
        .Field("target", &Settings::target)
        .Field("peer", &Settings::peer)
        .Field("onDone", &Settings::onDone)
        .Handler("Ping", &Settings::Ping);
    Registry::Class<Extended>("TestExtended").Base<Settings>().Field("extra", &Extended::extra);
    // An abstract class can be registered to carry handlers, but CanCreate must then answer false.
    Registry::Class<IClosable>("ITestClosable").Handler("Close", &IClosable::Close);
    Registry::Class<Door>("TestDoor");
}

// A template of one object: enough for plain values.
class OneObjectScope : public TemplateScope {
public:
    NodeId Root() const override { return 0; }
    NodeId Self() const override { return 0; }
    // The empty path means the starting object; every other path fails with a message, since there
    // is nothing else to find.
    std::optional<NodeId> Find(NodeId from, std::string_view path, std::string& error) const override {
        if (path.empty()) return from;
        error = "no object '" + std::string(path) + "'";
        return std::nullopt;
    }
    std::string PathOf(NodeId) const override { return "Root"; }
    std::span<Component* const> Components(NodeId) const override { return {}; }
    // Drops the callback, because no object is ever created here. A setting that has to wait for a
    // live object would stay unset with this scope.
    void WhenCreated(NodeId, std::function<void(SceneObject&)>) override {}
};

struct RegistryFixture : ::testing::Test {
    static void SetUpTestSuite() { RegisterTestClasses(); }
};
using RegistryTest = RegistryFixture;

TEST_F(RegistryTest, ValueSettingsAreReadStrictlyAndWrittenBack) {
    struct Case {
        const char* field;
        const char* json;
        const char* expectedJsonOrError; // JSON when accepted, a fragment of the error when refused
        bool accepted;
    };
    // Some values sit at a limit. 4294967296 is 2^32, too large for a 32-bit int, and 1e39 fits a
    // double but not a float, which ends near 3.4e38. An alpha of 0.5 gives 127.5 of 255, written
    // back as 80 hex, which is 128. The float nearest 0.92 widens to 0.92000001..., yet the dump
    // has to say 0.92.
    const Case cases[] = {
        {"flag", "true", "true", true},
        {"flag", "1", "expected true or false", false},
        {"count", "-3", "-3", true},
        {"count", "3.5", "whole number", false},
        {"count", "4294967296", "whole number", false},
        {"count", "\"7\"", "whole number", false},
        {"speed", "0.92", "0.92", true},
        {"speed", "2", "2.0", true},
        {"speed", "\"fast\"", "expected a number", false},
        {"speed", "1e39", "expected a number", false},
        {"title", "\"Hi\"", "\"Hi\"", true},
        {"title", "5", "expected a string", false},
        {"tint", "\"#FF000080\"", "\"#FF000080\"", true},
        {"tint", "\"#00ff00\"", "\"#00FF00FF\"", true},
        {"tint", "[0, 0, 1, 0.5]", "\"#0000FF80\"", true},
        {"tint", "[0, 0, 1]", "\"#0000FFFF\"", true},
        {"tint", "\"#GG0000\"", "expected a colour", false},
        {"tint", "[2, 0, 0, 1]", "expected a colour", false},
        {"tint", "\"red\"", "expected a colour", false},
        {"offset", "[1.5, -2]", "[1.5,-2.0]", true},
        {"offset", "[1]", "expected [x, y]", false},
        {"layout", "\"Tall\"", "\"Tall\"", true},
        {"layout", "\"Narrow\"", "unknown value 'Narrow' of Layout (one of: Wide, Tall)", false},
        {"ease", "\"easeOutQuad\"", "\"easeOutQuad\"", true},
        {"ease", "\"easeOutQuint\"", "unknown easing 'easeOutQuint'", false},
        {"tags", "[\"a\", \"b\"]", "[\"a\",\"b\"]", true},
        {"tags", "[\"a\", 1]", "[1]: expected a string", false},
        {"next", "null", "null", true},
        {"next", "\"../secrets\"", "expected a template name", false},
    };
    const ClassInfo* info = Registry::Find("TestSettings");
    ASSERT_NE(info, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.json);
        // A new object for each case, so that a value accepted earlier cannot make a later one
        // pass.
        Settings s;
        OneObjectScope scope;
        const FieldInfo* field = info->FindField(c.field);
        ASSERT_NE(field, nullptr);
        std::string error;
        const bool ok = field->apply(s, Json::parse(c.json), scope, error);
        EXPECT_EQ(ok, c.accepted) << error;
        if (ok)
            EXPECT_EQ(Registry::ToJson(s)[c.field].dump(), c.expectedJsonOrError);
        else
            EXPECT_NE(error.find(c.expectedJsonOrError), std::string::npos) << error;
    }
}

TEST_F(RegistryTest, FieldsAreListedInRegistrationOrderWithTheirKinds) {
    const ClassInfo* info = Registry::Find("TestSettings");
    ASSERT_NE(info, nullptr);
    std::vector<std::string> names;
    for (const auto& f : info->Fields())
        names.push_back(f.name + ":" + std::string(ToString(f.kind)));
    // An easing is listed as "enum" like Layout, although its error text in the cases above is
    // worded differently.
    EXPECT_EQ(names,
              (std::vector<std::string>{"flag:bool", "count:int", "speed:float", "title:string", "tint:Color",
                                        "offset:Vec2", "layout:enum", "ease:enum", "tags:list",
                                        "next:template", "target:object", "peer:component", "onDone:event"}));
    // The type is given by its registered name, TestSettings, and not by the C++ name Settings.
    EXPECT_EQ(info->FindField("peer")->typeName, "reference to TestSettings");
    // The animators reach float settings through the registry.
    Settings s;
    *info->FindField("speed")->floatValue(s) = 3.f;
    EXPECT_EQ(s.speed, 3.f);
}

TEST_F(RegistryTest, ReferencesAndEventsDumpAsScenePathsAndHandlerNames) {
    Engine engine;
    SceneObject* root = engine.CreateObject("Root");
    SceneObject* child = engine.CreateObject("Child", root);
    auto* a = root->AddComponent<Settings>();
    auto* b = child->AddComponent<Settings>();
    a->target = child;
    a->peer = b;
    a->onDone.AddListener(b, &Settings::Ping, "Ping");
    Json j = Registry::ToJson(*a);
    EXPECT_EQ(j["target"], "Root/Child");
    EXPECT_EQ(j["peer"], (Json{{"path", "Root/Child"}, {"class", "TestSettings"}}));
    // The name of this binding starts with the C++ class, Settings, whereas the peer reference
    // above uses the registered TestSettings.
    EXPECT_EQ(j["onDone"], Json::array({"Settings.Ping"}));

    engine.Destroy(child);
    // Lets the destruction go through, after which both references to the child must read as null.
    engine.Frame(Engine::FRAME_60);
    j = Registry::ToJson(*a);
    EXPECT_TRUE(j["target"].is_null());
    EXPECT_TRUE(j["peer"].is_null());
    EXPECT_EQ(a->onDone.ListenerCount(), 0u); // the binding stays listed, but has no target
    EXPECT_EQ(a->onDone.BindingNames(), std::vector<std::string>{"Settings.Ping"});

    NotSettings plain;
    EXPECT_EQ(Registry::ToJson(plain), Json::object());
}

TEST_F(RegistryTest, EventSkipsDestroyedTargetsAndToleratesChangesWhileRunning) {
    Engine engine;
    std::vector<std::string> calls;
    auto make = [&](const char* name) {
        auto* s = engine.CreateObject(name)->AddComponent<Settings>();
        s->calls = &calls;
        return s;
    };
    Settings* a = make("a");
    Settings* b = make("b");
    Settings* c = make("c");
    Event event;
    event.AddListener(a, &Settings::Ping);
    event.AddListener(b, &Settings::Ping);
    event.AddListener(c, &Settings::Ping);
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Ping", "b.Ping", "c.Ping"}));

    // Marked for destruction is as good as gone; removed listeners stay away.
    calls.clear();
    engine.Destroy(b->Owner());
    // Removal goes by target and method together; the Pong added next is a separate binding and
    // takes its place at the end of the list.
    event.RemoveListener(c, &Settings::Ping);
    event.AddListener(c, &Settings::Pong);
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Ping", "c.Pong"}));
    // The result must be the same with b only marked and after the frame that follows.
    engine.Frame(Engine::FRAME_60);
    calls.clear();
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Ping", "c.Pong"}));

    // A listener that removes a later one and adds a new one: the removed one does not run,
    // the added one runs from the next Invoke.
    class Meddler : public Component {
    public:
        Event* event = nullptr;
        Settings* victim = nullptr;
        Settings* newcomer = nullptr;
        std::vector<std::string>* calls = nullptr;
        void Meddle() {
            calls->push_back("meddle");
            // Takes only the target, unlike RemoveListener, which also names the method.
            event->RemoveListeners(victim);
            event->AddListener(newcomer, &Settings::Ping);
            event->RemoveListener(this, &Meddler::Meddle);
        }
    };
    Settings* d = make("d");
    auto* m = engine.CreateObject("m")->AddComponent<Meddler>();
    m->event = &event;
    m->victim = c;
    m->newcomer = d;
    m->calls = &calls;
    Event fresh;
    // Assigning an empty event drops the bindings of the earlier steps. The object stays the same
    // one, so the pointer held by the Meddler remains valid.
    event = fresh;
    event.AddListener(m, &Meddler::Meddle);
    event.AddListener(c, &Settings::Pong);
    calls.clear();
    // The list starts as m, c. Meddle removes c, appends d and removes itself, so this run logs
    // only "meddle" and the next one only "d.Ping".
    event.Invoke();
    EXPECT_EQ(calls, std::vector<std::string>{"meddle"});
    calls.clear();
    event.Invoke();
    EXPECT_EQ(calls, std::vector<std::string>{"d.Ping"});
}

TEST_F(RegistryTest, HandlersAreFoundOnTheClassOrThroughARegisteredInterface) {
    Engine engine;
    SceneObject* o = engine.CreateObject("o");
    auto* s = o->AddComponent<Settings>();
    auto* door = o->AddComponent<Door>();
    std::vector<std::string> calls;
    s->calls = &calls;

    // CallHandler looks through the components of the object: Ping is answered by the Settings and
    // Close by the Door. FindHandler below asks a single component, so the Settings has no Close.
    EXPECT_TRUE(Registry::CallHandler(*o, "Ping"));
    EXPECT_EQ(calls, std::vector<std::string>{"o.Ping"});
    EXPECT_TRUE(Registry::CallHandler(*o, "Close")); // Door registers none itself; IClosable does
    EXPECT_EQ(door->closed, 1);
    EXPECT_FALSE(Registry::CallHandler(*o, "Pong")); // not registered
    EXPECT_EQ(Registry::FindHandler(*s, "Close"), nullptr);

    engine.Destroy(o);
    // No frame has run since Destroy, so the object is only marked and the door can still be read
    // to see that it was not called.
    EXPECT_FALSE(Registry::CallHandler(*o, "Close"));
    EXPECT_EQ(door->closed, 1);
}

TEST_F(RegistryTest, RegistrationIsIdempotentAndRefusesClashes) {
    const ClassInfo* before = Registry::Find("TestSettings");
    const std::size_t fields = before->Fields().size();
    RegisterTestClasses(); // a second time: nothing doubles
    EXPECT_EQ(Registry::Find("TestSettings"), before);
    EXPECT_EQ(before->Fields().size(), fields);

    // Has to exist before the clashing registration, or the refusal would not be captured.
    CapturingLogSink log;
    Registry::Class<NotSettings>("TestSettings");
    EXPECT_TRUE(log.Contains("refused to register 'TestSettings'"));
    EXPECT_EQ(Registry::Find("TestSettings"), before);
    // The first class keeps the name, and the refused one is not to be found by its type either.
    EXPECT_EQ(Registry::Find(typeid(NotSettings)), nullptr);

    // A derived class takes over its base's settings and handlers.
    const ClassInfo* ext = Registry::Find("TestExtended");
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->Fields().size(), fields + 1);
    EXPECT_NE(ext->FindHandler("Ping"), nullptr);
    Extended e;
    e.count = 4;
    e.extra = 9;
    const Json j = Registry::ToJson(e);
    EXPECT_EQ(j["count"], 4);
    EXPECT_EQ(j["extra"], 9);
    EXPECT_FALSE(Registry::Find("ITestClosable")->CanCreate());
}

} // namespace
