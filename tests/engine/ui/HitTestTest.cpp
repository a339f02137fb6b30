/*
 * Builds small scenes and asks the UI system which object lies under a screen pixel. The fixture
 * puts one canvas-filling image behind everything, so a touch that a test's own objects let
 * through lands on it and not on nothing. Most tests go through a helper that lays the UI out
 * before asking. The last two call the hit test directly, because they check what it answers from
 * a layout made earlier.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

using namespace tw;

namespace {

// A 1080 × 2340 reference canvas on a 540 × 1170 screen: a pixel is two canvas units.
// Screen pixel (270, 585) is the centre.
struct HitTesting : ::testing::Test {
    Engine engine;
    // Holds on to the engine, so it is declared after it: members are built in this order and
    // destroyed in reverse.
    UISystem ui{engine, {540, 1170}};
    SceneObject* canvas = nullptr;
    SceneObject* background = nullptr;

    void SetUp() override {
        canvas = MakeCanvas("Canvas");
        background = Button(canvas, "background", {0, 0}, {1080, 2340});
    }
    SceneObject* MakeCanvas(const char* name) {
        SceneObject* c = engine.CreateObject(name);
        c->AddComponent<Canvas>();
        c->AddComponent<CanvasScaler>();
        return c;
    }
    // Leaves anchors and pivot at their defaults, so position is the offset of the middle from the
    // parent's middle, in canvas units with y up. The image makes the object able to catch
    // touches.
    SceneObject* Button(SceneObject* parent, const char* name, Vec2 position, Vec2 size) {
        SceneObject* o = engine.CreateObject(name, parent);
        o->Rect().anchoredPosition = position;
        o->Rect().sizeDelta = size;
        o->AddComponent<Image>();
        return o;
    }
    // Lays out afresh on every call, so changes made just before it count. Returning a name
    // instead of a pointer makes a failed check readable and covers the null result of a miss.
    std::string HitAt(Vec2 pixel) {
        ui.Layout();
        SceneObject* hit = ui.HitTest(pixel);
        return hit ? hit->Name() : "nothing";
    }
};

TEST_F(HitTesting, TopmostWins) {
    // In units from the centre, this one spans -100 to 100 across and the next 0 to 200. The
    // centre pixel is thus exactly on the left edge of "over", and that edge counts as inside.
    Button(canvas, "under", {0, 0}, {200, 200});
    Button(canvas, "over", {100, 0}, {200, 200});
    EXPECT_EQ(HitAt({270, 585}), "over");  // both cover the centre
    EXPECT_EQ(HitAt({230, 585}), "under"); // only the first reaches 80 units left of centre
    EXPECT_EQ(HitAt({10, 10}), "background");
    EXPECT_EQ(HitAt({-5, 10}), "nothing"); // off the screen
}

TEST_F(HitTesting, ChildrenAreAboveTheirParents) {
    SceneObject* parent = Button(canvas, "parent", {0, 0}, {400, 400});
    Button(parent, "child", {0, 0}, {100, 100});
    Button(canvas, "sibling after the parent", {0, 300}, {100, 100});
    EXPECT_EQ(HitAt({270, 585}), "child");
    // 40 pixels are 80 units, past the child's half width of 50 but within the parent's 200.
    EXPECT_EQ(HitAt({270 + 40, 585}), "parent");
    // Pixels count downwards and canvas units upwards, so 300 units up is 150 pixels less. The
    // sibling spans 250 to 350 and does not overlap the parent, which ends at 200.
    EXPECT_EQ(HitAt({270, 585 - 150}), "sibling after the parent");
}

// One way to make an object untouchable. The engine is passed along because destroying goes
// through it, not through the object.
struct DeadCase {
    const char* name;
    std::function<void(Engine&, SceneObject*)> make;
};

TEST_F(HitTesting, ObjectsThatCannotCatchTouchesLetThemThrough) {
    const DeadCase cases[] = {
        {"inactive", [](Engine&, SceneObject* o) { o->SetActive(false); }},
        {"inactive parent", [](Engine&, SceneObject* o) { o->Parent()->SetActive(false); }},
        {"no width", [](Engine&, SceneObject* o) { o->Rect().sizeDelta.x = 0; }},
        {"scaled to nothing", [](Engine&, SceneObject* o) { o->Rect().SetUniformScale(0); }},
        {"not a raycast target",
         [](Engine&, SceneObject* o) { o->GetComponent<Image>()->raycastTarget = false; }},
        {"graphic disabled", [](Engine&, SceneObject* o) { o->GetComponent<Image>()->SetEnabled(false); }},
        {"being destroyed", [](Engine& e, SceneObject* o) { e.Destroy(o); }},
        {"group lets touches through",
         [](Engine&, SceneObject* o) { o->AddComponent<CanvasGroup>()->blocksRaycasts = false; }},
    };
    for (const DeadCase& c : cases) {
        // The holder has no graphic and cannot catch the touch itself. It gives the "inactive
        // parent" case something to switch off that leaves the canvas and the background alone.
        SceneObject* holder = engine.CreateObject("holder", canvas);
        holder->Rect().sizeDelta = {1080, 2340};
        SceneObject* target = Button(holder, "target", {0, 0}, {200, 200});
        // Checked before the change too, so that the later miss can be put down to the change
        // alone.
        EXPECT_EQ(HitAt({270, 585}), "target") << c.name;
        c.make(engine, target);
        EXPECT_EQ(HitAt({270, 585}), "background") << c.name;
        engine.Destroy(holder);
        // Runs a frame after the destroy so that the next case starts with the background alone.
        engine.Frame(Engine::FRAME_60);
    }
}

TEST_F(HitTesting, TextsCatchTouchesOnlyWhenAskedAndInvisibleImagesStillDo) {
    SceneObject* label = engine.CreateObject("label", canvas);
    auto* text = label->AddComponent<Text>();
    text->text = "tap me";
    EXPECT_EQ(HitAt({270, 585}), "background");
    text->raycastTarget = true;
    EXPECT_EQ(HitAt({270, 585}), "label");

    // A panel faded to nothing still covers what lies beneath it, as an unfaded one does.
    SceneObject* panel = Button(canvas, "faded panel", {0, 0}, {400, 400});
    panel->AddComponent<CanvasGroup>()->alpha = 0.f;
    EXPECT_EQ(HitAt({270, 585}), "faded panel");
}

TEST_F(HitTesting, FrontMostCanvasFirst) {
    SceneObject* front = MakeCanvas("Front");
    Button(front, "front button", {0, 0}, {100, 100});
    EXPECT_EQ(HitAt({270, 585}), "front button");
    // With equal orders the canvas created later was in front. A lower order puts it behind the
    // first canvas, whose background covers the whole screen.
    front->GetComponent<Canvas>()->sortingOrder = -1;
    EXPECT_EQ(HitAt({270, 585}), "background");
    // The order is put back first, so that the next miss comes from disabling the canvas and not
    // from its place.
    front->GetComponent<Canvas>()->sortingOrder = 0;
    front->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(HitAt({270, 585}), "background");
}

TEST_F(HitTesting, MasksClipTouches) {
    SceneObject* row = engine.CreateObject("row", canvas);
    row->Rect().sizeDelta = {200, 100};
    row->AddComponent<RectMask>();
    // A long text scrolled so that it sticks out of its row on the right.
    SceneObject* long_ = Button(row, "long", {300, 0}, {800, 100});
    EXPECT_EQ(HitAt({270 + 40, 585}), "long");        // inside the row (80 units right of centre)
    EXPECT_EQ(HitAt({270 + 100, 585}), "background"); // outside the row, though on the long text
    // The long image spans -100 to 700 units, so a point 200 units right of centre is on it once
    // the row, which ends at 100, stops clipping.
    row->GetComponent<RectMask>()->SetEnabled(false);
    EXPECT_EQ(HitAt({270 + 100, 585}), "long");
    (void)long_;
}

TEST_F(HitTesting, TurnedObjectsAreHitWhereTheyAreDrawn) {
    SceneObject* bar = Button(canvas, "bar", {0, 0}, {400, 20});
    bar->Rect().localEulerAngles.z = 90; // now 20 wide and 400 tall
    // 90 pixels are 180 units: within the turned bar's half height of 200, and in the next check
    // beyond its half width of 10. An unturned bar would give the opposite answers.
    EXPECT_EQ(HitAt({270, 585 - 90}), "bar");
    EXPECT_EQ(HitAt({270 + 90, 585}), "background");
}

TEST_F(HitTesting, UsesTheLastLayoutAndSurvivesObjectsDestroyedSince) {
    SceneObject* target = Button(canvas, "target", {0, 0}, {200, 200});
    ui.Layout();
    target->Rect().anchoredPosition = {1000, 0}; // moved after the layout: still hit where drawn
    EXPECT_EQ(ui.HitTest({270, 585}), target);
    engine.Destroy(target);
    engine.Frame(Engine::FRAME_60); // gone, and no layout since
    // The last layout was made while the target existed, so the search has to pass over the
    // destroyed object and go on to what lay beneath it.
    SceneObject* hit = ui.HitTest({270, 585});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->Name(), "background");
}

TEST_F(HitTesting, RunsWithTheFrameLoop) {
    // The layout now runs inside each frame, so the checks below need no layout call of their own,
    // but a change shows only after the next frame.
    engine.SetLatePhase([this] { ui.Layout(); });
    SceneObject* target = Button(canvas, "target", {0, 0}, {200, 200});
    engine.Frame(Engine::FRAME_60);
    EXPECT_EQ(ui.HitTest({270, 585}), target);
    target->SetActive(false);
    engine.Frame(Engine::FRAME_60);
    EXPECT_EQ(ui.HitTest({270, 585}), background);
}

} // namespace
