/*
 * Checks that JSON templates turn into live scene objects, that faulty ones are refused whole, and
 * that resource lookups stay inside their root. The fixture writes template files into a temporary
 * resource root, and the tests then instantiate, check or parse them against a fresh engine. Small
 * component classes, registered under names the JSON uses, write their lifecycle calls and handler
 * calls into one shared journal. Tests compare that journal with an expected sequence, so it has
 * to be cleared before each phase whose calls are to be looked at alone.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Engine.h"
#include "engine/system/Log.h"
#include "engine/system/Resources.h"
#include "engine/templates/ClassBuilder.h"
#include "engine/templates/Template.h"
#include "engine/ui/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UIRegistration.h"

using namespace tw;

namespace {

// Shared by the components and the tests, and filled in call order, so one comparison covers both
// what ran and when. SetUp empties it, which keeps one test's entries out of the next.
std::vector<std::string> journal;

// Stands in for a clickable widget. Its Awake entry carries the owner's name, so the journal shows
// which of several buttons woke and which, being inactive, did not.
class Button : public Component {
public:
    bool isInteractable = true;
    Event OnButtonPressed;

protected:
    void Awake() override { journal.push_back("Button.Awake " + Owner()->Name()); }
};

// Not a Component itself. It lets the tests check that a reference can be typed by an interface
// and still find the component that implements it.
class ILabel {
public:
    virtual ~ILabel() = default;
    virtual const std::string& Text() const = 0;
};

class Label : public Component, public ILabel {
public:
    std::string text;
    const std::string& Text() const override { return text; }
};

// Gathers the forms of setting under test: references to an object, a component and an interface,
// lists of references, a reference to another template, and plain values. Its handlers differ in
// parameter type, so each binding has to convert its JSON argument in a different way.
class Screen : public Component {
public:
    Ref<SceneObject> panel;
    Ref<Button> okButton;
    Ref<ILabel> caption;
    std::vector<Ref<Button>> buttons;
    std::vector<Ref<SceneObject>> rows;
    TemplateRef summary;
    int count = 0;
    std::string title;

    void OnOk() { journal.push_back("OnOk"); }
    // Writes the x position so that the journal proves which rect arrived: an argument of
    // "Panel/Ok" must give 11, the anchored x of that object in kScreen.
    void OnOpen(RectTransform* rect) {
        journal.push_back("OnOpen " + std::to_string(int(rect->anchoredPosition.x)));
    }
    void OnSay(const std::string& s) { journal.push_back("OnSay " + s); }
    void OnPick(int n) { journal.push_back("OnPick " + std::to_string(n)); }
    // Takes a pointer to a component that may be destroyed after the binding was made. The first
    // test relies on that to see the call skipped.
    void OnButton(Button* b) { journal.push_back("OnButton " + b->Owner()->Name()); }
    void OnEnd() { journal.push_back("OnEnd"); }

protected:
    void Awake() override {
        // Prints the references as they stand when Awake runs. If the template were to resolve
        // them later, the entry would read "null", so the text checks the order of the two steps.
        journal.push_back("Screen.Awake panel=" + (panel ? panel->Name() : std::string("null")) +
                          " ok=" + (okButton ? okButton->Owner()->Name() : std::string("null")));
    }
    void OnEnable() override { journal.push_back("Screen.OnEnable"); }
};

// The JSON knows classes, fields and handlers by the strings given here, not by their C++ names,
// so Button is "TestButton" in templates and in error messages. Renaming one means changing the
// templates and the expected errors below with it.
void RegisterTestClasses() {
    RegisterUIComponents();
    Registry::Class<CanvasGroup>("CanvasGroup").Field("alpha", &CanvasGroup::alpha);
    Registry::Class<Button>("TestButton")
        .Field("isInteractable", &Button::isInteractable)
        .Field("OnButtonPressed", &Button::OnButtonPressed);
    Registry::Class<Label>("TestLabel").Field("text", &Label::text);
    // Registered so that a reference of this type can be resolved by name. Placing it as a
    // component is expected to fail with "cannot be placed".
    Registry::Class<ILabel>("ITestLabel");
    Registry::Class<Screen>("TestScreen")
        .Field("panel", &Screen::panel)
        .Field("okButton", &Screen::okButton)
        .Field("caption", &Screen::caption)
        .Field("buttons", &Screen::buttons)
        .Field("rows", &Screen::rows)
        .Field("summary", &Screen::summary)
        .Field("count", &Screen::count)
        .Field("title", &Screen::title)
        .Handler("OnOk", &Screen::OnOk)
        .Handler("OnOpen", &Screen::OnOpen)
        .Handler("OnSay", &Screen::OnSay)
        .Handler("OnPick", &Screen::OnPick)
        .Handler("OnButton", &Screen::OnButton)
        .Handler("OnEnd", &Screen::OnEnd);
}

// Paths are relative to the template's root object, and an empty path is the root itself, as in
// the second entry of "rows". The root has no "name" here and takes the template's name, "Screen".
// The "buttons" list uses both spellings of a reference, a bare path and an object with path and
// class.
const char* kScreen = R"({
  "components": [{"class": "TestScreen", "settings": {
      "panel": "Panel", "okButton": "Panel/Ok", "caption": "Panel/Caption",
      "buttons": ["Panel/Ok", {"path": "Panel/Cancel", "class": "TestButton"}],
      "rows": ["Panel", ""], "summary": "Summary", "count": 3, "title": "Hello"}}],
  "children": [
    {"name": "Panel",
     "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 1], "anchoredPosition": [5, 6],
              "sizeDelta": [-20, -40], "scale": 0.5, "rotation": 90},
     "children": [
       {"name": "Ok", "rect": {"anchoredPosition": [11, 0]},
        "components": [{"class": "TestButton", "settings": {"OnButtonPressed": [
          {"target": "", "class": "TestScreen", "handler": "OnOk"},
          {"class": "TestScreen", "handler": "OnOpen", "arg": "Panel/Ok"},
          {"class": "TestScreen", "handler": "OnSay", "arg": "hi"},
          {"class": "TestScreen", "handler": "OnPick", "arg": 7},
          {"class": "TestScreen", "handler": "OnButton", "arg": "Panel/Cancel"}]}}]},
       {"name": "Cancel", "active": false,
        "components": [{"class": "TestButton", "enabled": false, "settings": {"isInteractable": false}}]},
       {"name": "Caption", "components": [{"class": "TestLabel", "settings": {"text": "Go"}}]}]}]
})";

// GoogleTest builds a new fixture for each test, so each gets its own engine. The resource root is
// global state, which is why it is saved and put back.
struct TemplateFixture : ::testing::Test {
    std::filesystem::path root;
    std::filesystem::path savedRoot;
    Engine engine;

    // Runs once, ahead of the first test of the suite, because the class registry outlives the
    // single tests.
    static void SetUpTestSuite() { RegisterTestClasses(); }

    void SetUp() override {
        journal.clear();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test's name keep tests that run at the same time out of each
        // other's directories.
        root = std::filesystem::path(TWINSAY_TEST_TMP) /
               ("resources-" + std::to_string(::getpid()) + "-" + info->name());
        // A run that died before TearDown may have left files under the same name, and they would
        // show up in lookups and in the list of templates.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "templates");
        // Has to be read before SetRoot, or TearDown would restore the temporary directory instead
        // of the earlier root.
        savedRoot = Resources::Root();
        Resources::SetRoot(root);
        // Screen's "summary" setting names the template "Summary", and a name without a file is an
        // error, so both files are written for each test.
        Write("templates/Screen.json", kScreen);
        Write("templates/Summary.json", R"({"name": "Summary"})");
    }
    void TearDown() override {
        // The root is put back before the directory goes, so Resources is not left pointing at a
        // deleted path.
        Resources::SetRoot(savedRoot);
        std::filesystem::remove_all(root);
    }
    // Creates the parent directories and replaces an existing file of that name. Binary mode keeps
    // the byte count exact, which the size limit checks need.
    void Write(const std::string& relative, const std::string& text) {
        const auto p = root / relative;
        std::filesystem::create_directories(p.parent_path());
        // The stream is a temporary that closes at the end of the statement, so the text can be
        // read back as soon as Write returns.
        std::ofstream(p, std::ios::binary) << text;
    }
};
using TemplateTest = TemplateFixture;

// Follows one template from file to running handlers: the tree and its rects first, then resolved
// references, then the lifecycle order, and last the event bindings.
TEST_F(TemplateTest, InstancesTheTreeWithSettingsReferencesAndBindings) {
    std::string error;
    SceneObject* screenObject = Template::Instantiate("Screen", nullptr, &error);
    ASSERT_NE(screenObject, nullptr) << error;
    EXPECT_EQ(screenObject->Name(), "Screen");
    EXPECT_EQ(engine.FindObject("Screen"), screenObject);

    SceneObject* panel = screenObject->Find("Panel");
    ASSERT_NE(panel, nullptr);
    const RectTransform& r = panel->Rect();
    EXPECT_EQ(r.anchorMin, (Vec2{0, 0}));
    EXPECT_EQ(r.anchorMax, (Vec2{1, 1}));
    EXPECT_EQ(r.pivot, (Vec2{0, 1}));
    EXPECT_EQ(r.anchoredPosition, (Vec2{5, 6}));
    EXPECT_EQ(r.sizeDelta, (Vec2{-20, -40}));
    // A single number for "scale" is spread over the three axes, and a single "rotation" is an
    // angle about z.
    EXPECT_EQ(r.localScale, (Vec3{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(r.localEulerAngles.z, 90.f);

    SceneObject* ok = screenObject->Find("Panel/Ok");
    SceneObject* cancel = screenObject->Find("Panel/Cancel");
    ASSERT_TRUE(ok && cancel);
    EXPECT_FALSE(cancel->ActiveSelf());
    auto* cancelButton = cancel->GetComponent<Button>();
    EXPECT_FALSE(cancelButton->Enabled());
    EXPECT_FALSE(cancelButton->isInteractable);

    auto* screen = screenObject->GetComponent<Screen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->panel.Get(), panel);
    EXPECT_EQ(screen->okButton.Get(), ok->GetComponent<Button>());
    // Label is found through ILabel here, although the JSON gives only the path "Panel/Caption"
    // and no class.
    ASSERT_TRUE(screen->caption);
    EXPECT_EQ(screen->caption->Text(), "Go");
    ASSERT_EQ(screen->buttons.size(), 2u);
    EXPECT_EQ(screen->buttons[1].Get(), cancelButton);
    ASSERT_EQ(screen->rows.size(), 2u);
    EXPECT_EQ(screen->rows[0].Get(), panel);
    // The path "" in "rows" resolves to the instance's root, not to null.
    EXPECT_EQ(screen->rows[1].Get(), screenObject);
    EXPECT_EQ(screen->summary.Name(), "Summary");
    EXPECT_EQ(screen->count, 3);
    EXPECT_EQ(screen->title, "Hello");

    // The lifecycle ran once everything was in place, in tree order, for active objects only.
    EXPECT_EQ(journal, (std::vector<std::string>{"Screen.Awake panel=Panel ok=Ok", "Screen.OnEnable",
                                                 "Button.Awake Ok"}));

    journal.clear();
    // The reference stays usable to the end of the test because only Cancel is destroyed, never
    // Ok, which owns the event.
    Event& pressed = ok->GetComponent<Button>()->OnButtonPressed;
    EXPECT_EQ(pressed.BindingNames(),
              (std::vector<std::string>{"TestScreen.OnOk", "TestScreen.OnOpen", "TestScreen.OnSay",
                                        "TestScreen.OnPick", "TestScreen.OnButton"}));
    pressed.Invoke();
    // Calls come in the order the bindings are listed. Cancel is inactive and its button disabled,
    // yet it still serves as an argument.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"OnOk", "OnOpen 11", "OnSay hi", "OnPick 7", "OnButton Cancel"}));

    // A binding whose argument is gone is skipped, with a warning; the others still run.
    journal.clear();
    engine.Destroy(cancel);
    // Running a frame after Destroy means the next Invoke sees Cancel gone, whether destruction is
    // immediate or waits for the frame.
    engine.Frame(Engine::FRAME_60);
    CapturingLogSink log;
    pressed.Invoke();
    EXPECT_EQ(journal, (std::vector<std::string>{"OnOk", "OnOpen 11", "OnSay hi", "OnPick 7"}));
    EXPECT_TRUE(log.Contains("TestScreen.OnButton skipped"));
}

// Covers two instances of one template under the same parent, then the cache behind them.
TEST_F(TemplateTest, InstancesUnderAParentEachInstanceSeparateAndParsedOnce) {
    SceneObject* holder = engine.CreateObject("Holder");
    SceneObject* a = Template::Instantiate("Screen", holder);
    SceneObject* b = Template::Instantiate("Screen", holder);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(holder->ChildCount(), 2u);
    EXPECT_EQ(a->Parent(), holder);
    EXPECT_EQ(engine.RootCount(), 1u);
    // Paths are resolved inside each instance. Were they looked up across the scene, both screens
    // could end up with the same Ok button.
    EXPECT_EQ(b->GetComponent<Screen>()->okButton.Get(), b->Find("Panel/Ok")->GetComponent<Button>());
    EXPECT_NE(a->GetComponent<Screen>()->okButton.Get(), b->GetComponent<Screen>()->okButton.Get());

    // Parsed once per name: a changed file is not read again until the cache is dropped.
    const auto first = Template::Load("Screen");
    EXPECT_EQ(Template::Load("Screen"), first);
    Write("templates/Screen.json", R"({"name": "Changed"})");
    EXPECT_EQ(Template::Load("Screen"), first);
    // Without this the next Instantiate would go on building the old tree, as the Load just above
    // still returns it.
    Template::ClearCache();
    SceneObject* changed = Template::Instantiate("Screen");
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->Name(), "Changed");
    const auto second = Template::Load("Screen");
    Resources::SetRoot(root); // a new root drops the cache as well
    EXPECT_NE(Template::Load("Screen"), second);
}

// Resolving references is not put off together with the lifecycle: once the holder is activated,
// the first entry already names both the panel and the button.
TEST_F(TemplateTest, UnderAnInactiveParentTheLifecycleWaitsForActivation) {
    SceneObject* holder = engine.CreateObject("Holder");
    holder->SetActive(false);
    ASSERT_NE(Template::Instantiate("Screen", holder), nullptr);
    EXPECT_TRUE(journal.empty());
    holder->SetActive(true);
    EXPECT_EQ(journal.front(), "Screen.Awake panel=Panel ok=Ok");
}

// Check returns an empty string for a good template and the error text otherwise. The count of
// live handles would also reveal objects made for the check and then left behind, even outside the
// scene.
TEST_F(TemplateTest, CheckResolvesEverythingAndTouchesNothing) {
    const std::size_t objectsBefore = HandleTable::LiveCount();
    EXPECT_EQ(Template::Check("Screen"), "");
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(engine.RootCount(), 0u);
    EXPECT_EQ(HandleTable::LiveCount(), objectsBefore);
}

// Puts one binding into a template whose root holds TestScreen and whose child Ok holds
// TestButton. A binding without "target" looks on the root and finds the screen, while "target":
// "Ok" finds an object that has none.
std::string WithBinding(const std::string& binding) {
    return R"({"components": [{"class": "TestScreen"}], "children": [{"name": "Ok", "components": [
        {"class": "TestButton", "settings": {"OnButtonPressed": [)" +
           binding + "]}}]}]}";
}

// Builds a single chain of levels + 1 objects. Nested(2) gives L0 holding L1 holding L2: the first
// loop opens a "children" list per level, the second closes them, and the last brace closes L0.
std::string Nested(int levels) {
    std::string json = R"({"name": "L0")";
    for (int i = 1; i <= levels; ++i)
        json += R"(, "children": [{"name": "L)" + std::to_string(i) + "\"";
    for (int i = 1; i <= levels; ++i)
        json += "}]";
    return json + "}";
}

// Runs each faulty template through the same checks: a null result, an error with the expected
// fragments, one log entry, the same text from Check, and an unchanged scene.
TEST_F(TemplateTest, RefusesFaultyTemplatesNamingTheProblemAndCreatesNothing) {
    struct Case {
        std::string json;
        std::vector<std::string> fragments; // besides "template 'Bad'"
    };
    // The animator cases start from this text and change one piece each, so the reported problem
    // can be tied to that piece.
    const std::string animated =
        R"({"components": [{"class": "TestScreen"}, {"class": "Animator", "settings": {"clips": [
        {"name": "Hide", "endMethod": "OnEnd", "tracks": [{"path": "Content", "property": "alpha", "keys": [
            {"time": 0, "value": 1, "ease": "easeOutQuad"}, {"time": 0.3, "value": 0}]}]}]}}],
        "children": [{"name": "Content", "components": [{"class": "CanvasGroup"}]}]})";
    // Works on a copy and changes the first match only. If the text is not found, the position is
    // npos and std::string::replace throws, so a case that no longer matches the base fails
    // instead of testing it unbroken.
    auto replace = [](std::string s, const std::string& from, const std::string& to) {
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    const std::vector<Case> cases = {
        {R"({"children": [{"name": "Panel", "children": [{"name": "Ok", "components": [{"class": "Buton"}]}]}]})",
         {"object 'Bad/Panel/Ok'", "unknown component 'Buton'"}},
        {R"({"components": [{"class": "TestButton", "settings": {"isInteractible": true}}]})",
         {"object 'Bad'", "unknown setting 'isInteractible'",
          "its settings: isInteractable, OnButtonPressed"}},
        {R"({"components": [{"class": "TestButton", "settings": {"isInteractable": "yes"}}]})",
         {"setting 'isInteractable'", "expected true or false"}},
        {WithBinding(R"({"class": "TestScreen", "handler": "OnOkk"})"),
         {"object 'Bad/Ok'", "setting 'OnButtonPressed'", "'TestScreen' has no handler 'OnOkk'"}},
        {WithBinding(R"({"class": "Scren", "handler": "OnOk"})"), {"class 'Scren' is not registered"}},
        {WithBinding(R"({"target": "Nope", "class": "TestScreen", "handler": "OnOk"})"),
         {"no object 'Nope'"}},
        {WithBinding(R"({"target": "Ok", "class": "TestScreen", "handler": "OnOk"})"),
         {"no component TestScreen on 'Bad/Ok'"}},
        {WithBinding(R"({"class": "TestScreen", "handler": "OnOk", "arg": 1})"),
         {"'OnOk' takes no argument"}},
        {WithBinding(R"({"class": "TestScreen", "handler": "OnPick"})"),
         {"'OnPick' needs an argument (int)"}},
        {WithBinding(R"({"class": "TestScreen", "handler": "OnPick", "arg": "seven"})"), {"whole number"}},
        {WithBinding(R"({"class": "TestScreen", "handler": "OnButton", "arg": ""})"),
         {"no component TestButton on 'Bad'"}},
        {WithBinding(R"({"class": "TestScreen", "hanlder": "OnOk"})"), {"unknown key 'hanlder'"}},
        {R"({"components": [{"class": "TestScreen", "settings": {"panel": "Panell"}}]})",
         {"setting 'panel'", "no object 'Panell'"}},
        {R"({"components": [{"class": "TestScreen", "settings": {"okButton": "Panel"}}], "children": [{"name": "Panel"}]})",
         {"setting 'okButton'", "no component TestButton on 'Bad/Panel'"}},
        {R"({"components": [{"class": "TestScreen", "settings": {"rows": ["Row"]}}],
             "children": [{"name": "Row"}, {"name": "Row"}]})",
         {"setting 'rows'", "ambiguous"}},
        {R"({"components": [{"class": "TestScreen", "settings": {"summary": "Nowhere"}}]})",
         {"no template 'Nowhere'"}},
        {R"({"components": [{"class": "ITestLabel"}]})", {"component 'ITestLabel' cannot be placed"}},
        {R"({"children": [{"name": "A", "childs": []}]})", {"object 'Bad/A'", "unknown key 'childs'"}},
        {R"({"children": [{"active": false}]})", {"needs a \"name\""}},
        {R"({"rect": {"anchorMin": [0]}})", {"rect.anchorMin"}},
        {R"({"rect": {"scale": [1, 2, 3, 4]}})", {"rect.scale"}},
        {R"({"name": "a", "name": "b"})", {"duplicate key 'name'"}},
        {R"({"name": "a",)", {"parse error"}},
        {"[1, 2]", {"expected an object"}},
        {replace(animated, "easeOutQuad", "easeOutQuint"),
         {"component 'Animator'", "unknown easing 'easeOutQuint'"}},
        {replace(animated, "\"Content\", \"property\"", "\"Contnt\", \"property\""), {"no object 'Contnt'"}},
        {replace(animated, "{\"class\": \"CanvasGroup\"}", "{\"class\": \"TestLabel\"}"),
         {"has no CanvasGroup"}},
        {replace(animated, "\"OnEnd\"", "\"OnEndAnimation\""), {"end method 'OnEndAnimation'"}},
        {replace(animated, "\"alpha\"", "\"opacity\""), {"unknown property \"opacity\""}},
        {Nested(Template::MAX_DEPTH + 1), {"nested deeper than 64 levels"}},
        {R"({"name": "Big", "components": [{"class": "TestLabel", "settings": {"text": ")" +
             std::string(Template::MAX_BYTES, 'x') + "\"}}]}",
         {"larger than 1048576 bytes"}},
    };
    // Created before the count is taken, so the holder belongs to the baseline and accounts for
    // the single root object expected below.
    SceneObject* holder = engine.CreateObject("Holder");
    const std::size_t objectsBefore = HandleTable::LiveCount();
    for (const Case& c : cases) {
        // Cut to 200 characters because the oversized case is more than a megabyte long.
        SCOPED_TRACE(c.json.substr(0, 200));
        Write("templates/Bad.json", c.json);
        // The cases share the name "Bad" and Load caches by name, so the cache is dropped to make
        // the new text be read.
        Template::ClearCache();
        CapturingLogSink log;
        std::string error;
        EXPECT_EQ(Template::Instantiate("Bad", holder, &error), nullptr);
        EXPECT_NE(error.find("template 'Bad'"), std::string::npos) << error;
        for (const auto& f : c.fragments)
            EXPECT_NE(error.find(f), std::string::npos) << "missing '" << f << "' in: " << error;
        // Counted before Check runs on the same template, so nothing Check might log can alter the
        // number.
        EXPECT_EQ(log.Count(LogLevel::Error, error), 1);
        EXPECT_EQ(Template::Check("Bad"), error);
        // Never half-built: nothing entered the scene, nothing ran, nothing is left over.
        EXPECT_EQ(holder->ChildCount(), 0u);
        EXPECT_EQ(engine.RootCount(), 1u);
        EXPECT_TRUE(journal.empty());
        EXPECT_EQ(HandleTable::LiveCount(), objectsBefore);
    }
    // The same nesting one level shallower is fine.
    Write("templates/Deep.json", Nested(Template::MAX_DEPTH));
    // The limit counts levels below the root: with a maximum of 64, the chain L0 to L64 passes,
    // while L65 in the case above is refused.
    EXPECT_EQ(Template::Check("Deep"), "");
}

// A template handed over as a document already read (as the fuzz target hands over the
// templates it edits) gets the verdict its text gets: the same objects and check when it
// reads, the same refusal when not, JSON nested too deep included.
TEST_F(TemplateTest, ADocumentReadsAsItsText) {
    auto deepSetting = [](int levels) { // `levels` of JSON nesting in all
        // For 10 levels this leaves 6 arrays, since 4 levels are taken by the surrounding JSON.
        // The argument must be at least 4, as a negative count would turn into a huge string
        // length.
        const int arrays = levels - 4;  // the root, "components", the component, "settings"
        return R"({"components": [{"class": "TestLabel", "settings": {"text": )" + std::string(arrays, '[') +
               std::string(arrays, ']') + "}}]}";
    };
    // Mixes texts that read with texts that are refused, and pairs each limit with the value one
    // above it.
    const std::vector<std::string> texts = {
        Nested(3),
        Nested(Template::MAX_DEPTH),
        Nested(Template::MAX_DEPTH + 1),
        WithBinding(R"({"class": "TestScreen", "handler": "OnOk"})"),
        WithBinding(R"({"class": "TestScreen", "handler": "OnOkk"})"),
        R"({"components": [{"class": "TestScreen", "settings": {"panel": "Panell"}}]})",
        R"({"rect": {"anchorMin": [0]}})",
        R"({"children": [{"active": false}]})",
        "[1, 2]",
        deepSetting(Template::MAX_JSON_NESTING),
        deepSetting(Template::MAX_JSON_NESTING + 1),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 200));
        std::string fromText = "(unset)", fromDocument = "(unset)";
        const auto a = Template::Parse("Doc", text, &fromText);
        // The library's own parse throws on malformed JSON, so the list may hold only well-formed
        // texts. Syntax errors are left to the refusal cases above.
        const auto b = Template::FromDocument("Doc", nlohmann::json::parse(text), &fromDocument);
        // Has to stop the test on a mismatch, because the branch below looks only at a before
        // using both.
        ASSERT_EQ(a == nullptr, b == nullptr) << fromText << " / " << fromDocument;
        if (a) {
            EXPECT_EQ(a->ObjectCount(), b->ObjectCount());
            // The two results are compared with each other and not with "", so a text that reads
            // but does not validate can be in the list too.
            EXPECT_EQ(a->Validate(), b->Validate());
        } else {
            EXPECT_EQ(fromText, fromDocument);
        }
    }
    std::string error;
    // The document itself is a valid empty object, so the refusal is due to the empty name alone.
    EXPECT_EQ(Template::FromDocument("", nlohmann::json::object(), &error), nullptr);
    EXPECT_EQ(error, "a template needs a name");
}

// The clip fades alpha from 1 to 0 over half a second, while the component's own setting starts it
// at 0.25. The three values tell the setting, the running clip and its end apart.
TEST_F(TemplateTest, AnimatorClipsComeFromTheTemplate) {
    Write("templates/Panel.json",
          R"({"components": [{"class": "TestScreen"}, {"class": "Animator", "settings": {"clips": [
        {"name": "Hide", "endMethod": "OnEnd", "tracks": [{"path": "Content", "property": "alpha", "keys": [
            {"time": 0, "value": 1}, {"time": 0.5, "value": 0}]}]}]}}],
        "children": [{"name": "Content", "components": [{"class": "CanvasGroup", "settings": {"alpha": 0.25}}]}]})");
    SceneObject* panel = Template::Instantiate("Panel");
    ASSERT_NE(panel, nullptr);
    auto* group = panel->Find("Content")->GetComponent<CanvasGroup>();
    EXPECT_EQ(group->alpha, 0.25f);
    // Instantiating has already written the screen's lifecycle entries, which would otherwise
    // stand before OnEnd.
    journal.clear();
    panel->GetComponent<Animator>()->SetTrigger("Hide");
    engine.Advance(0.25);
    // Halfway through the clip: 1 + (0 - 1) * 0.25 / 0.5 = 0.5. The keys name no easing, and the
    // value shows that the default is linear.
    EXPECT_NEAR(group->alpha, 0.5f, 1e-5f);
    engine.Advance(0.25);
    EXPECT_EQ(group->alpha, 0.f);
    // The clip's "endMethod" is found on the Screen that sits beside the Animator, and it is
    // called once, when the clip reaches its end.
    EXPECT_EQ(journal, std::vector<std::string>{"OnEnd"});
}

// Tells apart a well-formed name without a file and a name refused for its form, such as one that
// climbs out with ".." or is absolute.
TEST_F(TemplateTest, MissingTemplatesAndBadNamesAreRefused) {
    const std::pair<const char*, const char*> cases[] = {
        {"Nowhere", "no file"},
        {"../Screen", "refused template name"},
        {"/etc/passwd", "refused template name"},
    };
    for (auto [name, fragment] : cases) {
        // A new sink for each name, so the count of one error belongs to that name alone.
        CapturingLogSink log;
        std::string error;
        EXPECT_EQ(Template::Instantiate(name, nullptr, &error), nullptr) << name;
        EXPECT_NE(error.find(fragment), std::string::npos) << error;
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
    }
    EXPECT_EQ(engine.RootCount(), 0u);
}

// Three files share one name and differ in extension. Removing them one by one uncovers the order
// of lookup: .ini, then .txt, then the bare name.
TEST_F(TemplateTest, ResourcesFindTextsInOrderAndStayInsideTheRoot) {
    Write("Languages/Strings_English.ini", "ini");
    Write("Languages/Strings_English.txt", "txt");
    Write("Languages/Strings_English", "bare");
    EXPECT_EQ(Resources::LoadText("Languages/Strings_English"), "ini");
    std::filesystem::remove(root / "Languages/Strings_English.ini");
    EXPECT_EQ(Resources::LoadText("Languages/Strings_English"), "txt");
    std::filesystem::remove(root / "Languages/Strings_English.txt");
    EXPECT_EQ(Resources::LoadText("Languages/Strings_English"), "bare");
    EXPECT_EQ(Resources::LoadText("Languages/Strings_Polish"), std::nullopt);
    EXPECT_TRUE(Resources::Exists("templates/Screen")); // ".json" is tried too

    // "Languages/../outside" below would lead to this existing file inside the root. Its refusal
    // therefore comes from the form of the path, not from a missing file.
    Write("outside.txt", "secret");
    for (const char* bad :
         {"../outside", "/etc/passwd", "Languages//Strings_English", "Languages/./Strings_English",
          "Languages\\Strings_English", "C:Strings", "", "Languages/../outside"}) {
        CapturingLogSink log;
        // The validity test and the loader are both asked, so a path turned down by one cannot
        // slip through the other.
        EXPECT_FALSE(Resources::IsValidPath(bad)) << bad;
        EXPECT_EQ(Resources::LoadText(bad), std::nullopt) << bad;
        EXPECT_TRUE(log.Contains("refused resource path")) << bad;
    }

    CapturingLogSink log;
    // The file holds the 4 bytes "bare", so a limit of 3 refuses it and a limit of 4 lets it
    // through: the limit is inclusive.
    EXPECT_EQ(Resources::LoadText("Languages/Strings_English", 3), std::nullopt);
    EXPECT_TRUE(log.Contains("larger than 3 bytes"));
    EXPECT_EQ(Resources::LoadText("Languages/Strings_English", 4), "bare");

    Write("templates/Panels/Inner.json", "{}");
    // Names are relative to the templates directory, without extension, sorted, and include
    // subdirectories. Screen and Summary come from SetUp.
    EXPECT_EQ(Resources::TemplateNames(), (std::vector<std::string>{"Panels/Inner", "Screen", "Summary"}));
}

} // namespace
