#include <gtest/gtest.h>

#include "MenusFixture.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Tween.h"
#include "engine/scene/TweenStore.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectLayout.h"
#include "menus/UI_DynamicPanelCreation.h"

namespace tw::test {
namespace {

// Counts the growth's end and keeps a tween and a routine of its own running, to show that
// they end with the panel.
class PanelWatcher : public Component {
public:
    int extended = 0;
    void OnExtended() { ++extended; }
    void Spin(float) {}
    Routine Forever() {
        for (;;)
            co_await NextFrame();
    }
};

class ExpandingPanel : public MenusFixture {
protected:
    SceneObject* button = nullptr;
    SceneObject* root = nullptr;
    SceneObject* panel = nullptr;
    SceneObject* target = nullptr;
    UI_DynamicPanelCreation* creation = nullptr;
    CanvasGroup* group = nullptr;
    PanelWatcher* watcher = nullptr;

    // A button and a panel template's three rectangles, all anchored at their parents' centres.
    void Make(Vec2 buttonPosition, Vec2 buttonSize, Vec2 targetPosition, Vec2 targetSize) {
        button = engine->CreateObject("Button");
        button->Rect().anchoredPosition = buttonPosition;
        button->Rect().sizeDelta = buttonSize;
        root = engine->CreateObject("Panel root");
        root->Rect().sizeDelta = {0.f, 0.f};
        target = engine->CreateObject("Target", root);
        target->Rect().anchoredPosition = targetPosition;
        target->Rect().sizeDelta = targetSize;
        panel = engine->CreateObject("Panel", root);
        panel->Rect().sizeDelta = targetSize; // as laid out in the template
        group = panel->AddComponent<CanvasGroup>();
        creation = root->AddComponent<UI_DynamicPanelCreation>();
        creation->panelRectTransform = panel;
        creation->targetRectTransform = target;
        creation->panelCanvasGroup = group;
        watcher = root->AddComponent<PanelWatcher>();
        creation->OnPanelExtendingCompleted.AddListener(watcher, &PanelWatcher::OnExtended);
    }

    static void ExpectRect(const Rect& actual, Vec2 centre, Vec2 size) {
        EXPECT_NEAR(actual.Center().x, centre.x, 0.01f);
        EXPECT_NEAR(actual.Center().y, centre.y, 0.01f);
        EXPECT_NEAR(actual.width, size.x, 0.01f);
        EXPECT_NEAR(actual.height, size.y, 0.01f);
    }
};

struct GeometryCase {
    const char* name;
    Vec2 buttonPosition, buttonSize, targetPosition, targetSize;
    Vec2 pivot;     // worked out by hand from (P - T) / (F - S)
    Vec2 endCentre; // the target's centre, except on an axis of equal sizes: the button's
};

class PanelGeometry : public ExpandingPanel, public ::testing::WithParamInterface<GeometryCase> {};

// The panel starts exactly over the button, ends exactly over the target (or, on an axis where
// button and target are equally large, at the button's place on that axis), and shrinks back
// exactly into the button.
TEST_P(PanelGeometry, StartsOverTheButtonEndsOverTheTargetAndShrinksBack) {
    const GeometryCase& c = GetParam();
    Make(c.buttonPosition, c.buttonSize, c.targetPosition, c.targetSize);
    creation->InitializeDynamicPanel(button);

    EXPECT_NEAR(panel->Rect().pivot.x, c.pivot.x, 1e-5f);
    EXPECT_NEAR(panel->Rect().pivot.y, c.pivot.y, 1e-5f);
    EXPECT_EQ(group->alpha, 0.f);
    ExpectRect(WorldRect(panel), c.buttonPosition, c.buttonSize);

    RunFor(UI_DynamicPanelCreation::RESIZE_SECONDS + ONE_FRAME);
    EXPECT_FALSE(creation->isBusy);
    ExpectRect(WorldRect(panel), c.endCentre, c.targetSize);
    EXPECT_EQ(panel->Rect().anchoredPosition,
              (Vec2{c.buttonPosition.x + (c.pivot.x - 0.5f) * c.buttonSize.x,
                    c.buttonPosition.y + (c.pivot.y - 0.5f) * c.buttonSize.y}))
        << "the anchored position is set once, at opening";

    ASSERT_TRUE(creation->CompactPanelBackToOrigin());
    RunFor(UI_DynamicPanelCreation::RESIZE_SECONDS + ONE_FRAME);
    ExpectRect(WorldRect(panel), c.buttonPosition, c.buttonSize);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PanelGeometry,
    ::testing::Values(
        GeometryCase{"SmallerButtonBelowLeft",
                     {-200, -500},
                     {300, 120},
                     {0, 0},
                     {1000, 2000},
                     {0.5f - 200.f / 700.f, 0.5f - 500.f / 1880.f},
                     {0, 0}},
        GeometryCase{"EqualWidths",
                     {0, -600},
                     {1000, 150},
                     {0, 100},
                     {1000, 1800},
                     {0.5f, 0.5f - 700.f / 1650.f},
                     {0, 100}},
        GeometryCase{"EqualWidthsButtonOffCentre",
                     {120, -600},
                     {1000, 150},
                     {0, 0},
                     {1000, 1800},
                     {0.5f, 0.5f - 600.f / 1650.f},
                     {120, 0}},
        GeometryCase{"EqualHeights",
                     {-300, 200},
                     {200, 400},
                     {100, -50},
                     {800, 400},
                     {0.5f - 400.f / 600.f, 0.5f},
                     {100, 200}},
        GeometryCase{
            "ButtonLargerThanTarget", {0, 300}, {1200, 600}, {0, 0}, {600, 300}, {0.5f, -0.5f}, {0, 0}},
        GeometryCase{"SameRectangle", {40, 60}, {500, 700}, {40, 60}, {500, 700}, {0.5f, 0.5f}, {40, 60}}),
    [](const ::testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.name); });

// The fade-in (0.25 s) ends before the growth (0.6 s), which is eased out and ends with one
// OnPanelExtendingCompleted.
TEST_F(ExpandingPanel, FadesInWhileGrowingAndReportsTheEndOnce) {
    Make({0, -400}, {400, 200}, {0, 0}, {1000, 2000});
    creation->InitializeDynamicPanel(button);
    EXPECT_TRUE(creation->isBusy);

    RunUntil(0.3); // easeOutQuad(0.5) = 0.75
    EXPECT_EQ(group->alpha, 1.f);
    EXPECT_NEAR(panel->Rect().sizeDelta.x, 400.f + 600.f * 0.75f, 1.f);
    EXPECT_TRUE(creation->isBusy);
    EXPECT_EQ(watcher->extended, 0);

    RunUntil(UI_DynamicPanelCreation::RESIZE_SECONDS);
    EXPECT_FALSE(creation->isBusy);
    EXPECT_EQ(watcher->extended, 1);
    EXPECT_EQ(panel->Rect().sizeDelta, (Vec2{1000, 2000}));
    RunFor(2.0);
    EXPECT_EQ(watcher->extended, 1);
    EXPECT_TRUE(creation->IsOpen());
}

// While growing, and while shrinking, a shrink request is refused and changes nothing; so it is
// before opening and once the panel has shrunk and is fading out.
TEST_F(ExpandingPanel, RefusesToShrinkWhileBusy) {
    Make({0, -400}, {400, 200}, {0, 0}, {1000, 2000});
    EXPECT_FALSE(creation->CompactPanelBackToOrigin()) << "not opened yet";
    creation->InitializeDynamicPanel(button);

    RunUntil(0.3);
    const Vec2 sizeWhileGrowing = panel->Rect().sizeDelta;
    EXPECT_FALSE(creation->CompactPanelBackToOrigin());
    engine->Frame(FRAME);
    EXPECT_GT(panel->Rect().sizeDelta.x, sizeWhileGrowing.x) << "still growing";
    RunUntil(1.5);
    EXPECT_EQ(panel->Rect().sizeDelta, (Vec2{1000, 2000})) << "and stays open";
    ASSERT_EQ(Object("Panel root"), root);

    ASSERT_TRUE(creation->CompactPanelBackToOrigin());
    RunUntil(1.8);
    const Vec2 sizeWhileShrinking = panel->Rect().sizeDelta;
    EXPECT_FALSE(creation->CompactPanelBackToOrigin());
    engine->Frame(FRAME);
    ASSERT_LT(panel->Rect().sizeDelta.x, sizeWhileShrinking.x) << "still shrinking, from where it was";

    RunUntil(1.5 + 0.6 + 0.1); // fading out now
    EXPECT_FALSE(creation->isBusy);
    EXPECT_LT(group->alpha, 1.f);
    EXPECT_FALSE(creation->CompactPanelBackToOrigin());
    EXPECT_EQ(panel->Rect().sizeDelta, (Vec2{400, 200}));

    creation->InitializeDynamicPanel(button);
    EXPECT_EQ(panel->Rect().sizeDelta, (Vec2{400, 200})) << "a panel grows once";
}

// The shrink is followed by the fade-out; at its end the whole panel goes, with whatever runs
// inside it, 0.85 s after the shrink was accepted.
TEST_F(ExpandingPanel, ShrinksFadesOutAndDestroysEverythingInside) {
    Make({0, -400}, {400, 200}, {0, 0}, {1000, 2000});
    creation->InitializeDynamicPanel(button);
    RunFor(0.7);
    SceneObject* round = engine->CreateObject("Round", panel);
    auto* inner = round->AddComponent<PanelWatcher>();
    Tween::Value(inner, 0.f, 1.f, 100.f).OnUpdate(&PanelWatcher::Spin);
    inner->StartRoutine(inner->Forever());
    const std::size_t tweens = engine->Tweens().RunningCount();
    const std::size_t routines = engine->Routines().RunningCount();

    const double accepted = engine->Time();
    ASSERT_TRUE(creation->CompactPanelBackToOrigin());
    RunUntil(accepted + 0.6);
    EXPECT_EQ(group->alpha, 1.f) << "the fade-out starts when the shrink ends";
    RunUntil(accepted + 0.8);
    ASSERT_EQ(Object("Panel root"), root);
    RunUntil(accepted + 0.85 + ONE_FRAME);
    EXPECT_EQ(Object("Panel root"), nullptr);
    EXPECT_EQ(engine->Tweens().RunningCount(), tweens - 1);
    EXPECT_EQ(engine->Routines().RunningCount(), routines - 1);
    EXPECT_NE(Object("Button"), nullptr);
}

// The button's size is read at every step: the press scaling changes its scale, not its size,
// and does not move the panel; a new layout size is followed.
TEST_F(ExpandingPanel, FollowsTheButtonsLayoutSizeNotItsScale) {
    Make({0, -400}, {400, 200}, {0, 0}, {1000, 2000});
    button->Rect().SetUniformScale(0.92f);
    creation->InitializeDynamicPanel(button);
    EXPECT_EQ(panel->Rect().sizeDelta, (Vec2{400, 200}));
    RunFor(0.7);
    ASSERT_TRUE(creation->CompactPanelBackToOrigin());
    RunFor(0.3);
    button->Rect().sizeDelta = {300, 100};
    RunFor(0.35);
    EXPECT_EQ(panel->Rect().sizeDelta, (Vec2{300, 100}));
}

} // namespace
} // namespace tw::test
