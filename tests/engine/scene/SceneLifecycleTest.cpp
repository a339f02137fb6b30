#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/system/Log.h"

using namespace tw;

namespace {

std::vector<std::string> journal;

class Recorder : public Component {
public:
    std::string tag;
    explicit Recorder(std::string t = "R") : tag(std::move(t)) {}

protected:
    void Awake() override { journal.push_back(tag + ".Awake"); }
    void OnEnable() override { journal.push_back(tag + ".OnEnable"); }
    void Start() override { journal.push_back(tag + ".Start"); }
    void Update() override { journal.push_back(tag + ".Update"); }
    void OnDisable() override { journal.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { journal.push_back(tag + ".OnDestroy"); }
};

// Destroys its own object from inside Update, and creates a sibling there.
class SelfDestroyer : public Component {
public:
    Ref<SceneObject> created;

protected:
    void Update() override {
        journal.push_back("SD.Update");
        created = GetEngine().CreateObject("spawned");
        created->AddComponent<Recorder>("S");
        GetEngine().Destroy(Owner());
        // Still safe to touch ourselves: destruction waits for the end of the frame.
        journal.push_back(Owner()->IsDestroying() ? "SD.marked" : "SD.unmarked");
    }
    void OnDestroy() override { journal.push_back("SD.OnDestroy"); }
    Engine& GetEngine() { return Owner()->GetEngine(); }
};

struct Fixture : ::testing::Test {
    Engine engine;
    void SetUp() override { journal.clear(); }
};

using SceneLifecycle = Fixture;

TEST_F(SceneLifecycle, CallsArriveInOrderAcrossFrames) {
    SceneObject* o = engine.CreateObject("o");
    o->AddComponent<Recorder>("A");
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
    engine.Frame(Engine::FRAME_60);
    engine.Frame(Engine::FRAME_60);
    o->SetActive(false);
    o->SetActive(true);
    engine.Destroy(o);
    EXPECT_EQ(journal.back(), "A.OnEnable"); // nothing happens before the end of the frame
    engine.Frame(Engine::FRAME_60);
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.Update",
                                                 "A.OnDisable", "A.OnEnable", "A.OnDisable", "A.OnDestroy"}));
}

TEST_F(SceneLifecycle, InactiveObjectDefersAwakeUntilActivated) {
    SceneObject* parent = engine.CreateObject("p");
    parent->SetActive(false);
    SceneObject* child = engine.CreateObject("c", parent);
    child->AddComponent<Recorder>("C");
    engine.Frame(Engine::FRAME_60);
    EXPECT_TRUE(journal.empty());
    parent->SetActive(true);
    engine.Frame(Engine::FRAME_60);
    EXPECT_EQ(journal, (std::vector<std::string>{"C.Awake", "C.OnEnable", "C.Start", "C.Update"}));
}

TEST_F(SceneLifecycle, CallbackMayDestroyItsOwnObjectAndCreateOthers) {
    SceneObject* o = engine.CreateObject("o");
    o->AddComponent<SelfDestroyer>();
    Ref<SceneObject> ref(o);
    engine.Frame(Engine::FRAME_60);
    EXPECT_FALSE(ref); // gone at the end of the frame
    EXPECT_EQ(journal,
              (std::vector<std::string>{"SD.Update", "S.Awake", "S.OnEnable", "SD.marked", "SD.OnDestroy"}));
    journal.clear();
    engine.Frame(Engine::FRAME_60); // what was created during Update starts in the next frame
    EXPECT_EQ(journal, (std::vector<std::string>{"S.Start", "S.Update"}));
}

TEST_F(SceneLifecycle, DestroyTakesChildrenAndRefsReadNull) {
    SceneObject* parent = engine.CreateObject("p");
    SceneObject* child = engine.CreateObject("c", parent);
    SceneObject* grandchild = engine.CreateObject("g", child);
    Ref<Recorder> component(grandchild->AddComponent<Recorder>("G"));
    Ref<SceneObject> childRef(child);
    engine.Destroy(parent);
    EXPECT_TRUE(grandchild->IsDestroying());
    EXPECT_TRUE(component); // still there until the end of the frame
    engine.Frame(Engine::FRAME_60);
    EXPECT_FALSE(component);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(component.Get(), nullptr);
    EXPECT_EQ(engine.RootCount(), 0u);
    // A new object may reuse the slot; the old reference must not see it.
    SceneObject* fresh = engine.CreateObject("fresh");
    fresh->AddComponent<Recorder>("F");
    EXPECT_FALSE(component);
    EXPECT_FALSE(childRef);
}

struct ILabel {
    virtual ~ILabel() = default;
    virtual std::string Label() const = 0;
};
class Labelled : public Component, public ILabel {
public:
    std::string Label() const override { return "labelled"; }
};

TEST_F(SceneLifecycle, FindsByClassAndInterfaceThroughTheTree) {
    SceneObject* a = engine.CreateObject("a");
    SceneObject* b = engine.CreateObject("b", a);
    SceneObject* c = engine.CreateObject("c", b);
    auto* l = c->AddComponent<Labelled>();
    EXPECT_EQ(a->GetComponent<ILabel>(), nullptr);
    EXPECT_EQ(a->GetComponentInChildren<ILabel>(), l);
    EXPECT_EQ(engine.FindFirst<Labelled>(), l);
    EXPECT_EQ(engine.FindObject("a/b/c"), c);
    EXPECT_EQ(c->Path(), "a/b/c");
    b->SetActive(false);
    EXPECT_EQ(engine.FindFirst<Labelled>(), nullptr); // search sees active components only
    EXPECT_EQ(a->GetComponentInChildren<ILabel>(), l);
    Ref<ILabel> iref(l);
    engine.Destroy(a);
    engine.Frame(Engine::FRAME_60);
    EXPECT_FALSE(iref);
}

TEST_F(SceneLifecycle, SceneReloadKeepsMarkedObjects) {
    int builds = 0;
    engine.RegisterScene("Main", [&](Engine& e) {
        ++builds;
        e.CreateObject("scene-object")->AddComponent<Recorder>("N");
    });
    ASSERT_TRUE(engine.LoadSceneNow("Main"));
    SceneObject* kept = engine.CreateObject("kept");
    kept->AddComponent<Recorder>("K");
    engine.MarkKeepAcrossLoads(kept);
    Ref<SceneObject> first(engine.FindObject("scene-object"));
    engine.LoadScene("Main");
    engine.Frame(Engine::FRAME_60);
    EXPECT_EQ(builds, 2);
    EXPECT_FALSE(first);
    EXPECT_NE(engine.FindObject("scene-object"), nullptr);
    EXPECT_EQ(engine.FindObject("kept"), kept);
    EXPECT_EQ(engine.RootCount(), 2u);
}

} // namespace
