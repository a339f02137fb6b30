/*
 * Checks the arithmetic that turns anchors, pivot, position, size, scale and turn into rectangles.
 * Objects are placed on a canvas of known size, and their world or screen rectangles are compared
 * with values worked out by hand. No layout pass is run: the rectangles are asked for straight
 * after the fields are set, and a later change shows in the next query. The last two tests use a
 * bare transform that belongs to no object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectLayout.h"

using namespace tw;

namespace {

constexpr float EPS = 1e-3f;

// Compares field by field with a tolerance, since turns and divisions leave rounding errors. The
// label tells which table row failed.
void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, EPS) << what;
    EXPECT_NEAR(actual.y, expected.y, EPS) << what;
    EXPECT_NEAR(actual.width, expected.width, EPS) << what;
    EXPECT_NEAR(actual.height, expected.height, EPS) << what;
}

// A canvas of 1000 × 2000 units (one pixel per unit) with objects placed on it.
struct RectLayout : ::testing::Test {
    Engine engine;
    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;

    void SetUp() override {
        canvasObject = engine.CreateObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
        // There is no scaler yet, so units equal pixels. The screen test adds one and sets its own
        // size.
        canvas->SetPixelSize({1000.f, 2000.f});
    }
    // A null parent means the canvas. Scale and turn keep their defaults, and the tests that need
    // them set them on the returned object.
    SceneObject* Place(SceneObject* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position,
                       Vec2 size) {
        SceneObject* o = engine.CreateObject("o", parent ? parent : canvasObject);
        RectTransform& rt = o->Rect();
        rt.anchorMin = anchorMin;
        rt.anchorMax = anchorMax;
        rt.pivot = pivot;
        rt.anchoredPosition = position;
        rt.sizeDelta = size;
        return o;
    }
};

// The size is the anchor span plus the given size, and the pivot point lies at the pivot's
// fraction of the anchor span plus the position. For "stretched with margins" the width is 1000 -
// 20 = 980 and the middle stays at 500, so x is 500 - 490 = 10.
struct AnchorCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    Rect expected; // canvas units, y up
};

TEST_F(RectLayout, AnchorsPivotAndPositionPlaceTheRectangle) {
    const AnchorCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {450, 975, 100, 50}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {890, 1930, 100, 50}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20, 980, 1960}},
        {"stretched across, pivot at bottom",
         {0, 0.5f},
         {1, 0.5f},
         {0.5f, 0},
         {0, 30},
         {0, 100},
         {0, 1030, 1000, 100}},
        {"top-left pivot at centre anchor",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 1},
         {0, 0},
         {100, 50},
         {500, 950, 100, 50}},
        {"anchor area with corner pivot",
         {0.25f, 0.25f},
         {0.75f, 0.75f},
         {0, 0},
         {5, 5},
         {0, 0},
         {255, 505, 500, 1000}},
    };
    for (const AnchorCase& c : cases) {
        SceneObject* o = Place(nullptr, c.anchorMin, c.anchorMax, c.pivot, c.position, c.size);
        ExpectRect(WorldRect(o), c.expected, c.name);
    }
}

TEST_F(RectLayout, ChildrenAreMeasuredInTheirParentsRectangle) {
    // A parent covering the top half, inset by 100 on every side.
    SceneObject* parent = Place(nullptr, {0, 0.5f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-200, -200});
    ExpectRect(WorldRect(parent), {100, 1100, 800, 800}, "parent");
    // Anchors are fractions of the parent's rectangle, not of the canvas: 0 to 0.5 of a width of
    // 800 gives 400, starting at the parent's own left edge of 100.
    SceneObject* child = Place(parent, {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0});
    ExpectRect(WorldRect(child), {100, 1100, 400, 800}, "left half of the parent");
    // The child's top-right corner is (500, 1900). The pivot at (1, 1) hangs the 50 × 50 square
    // inwards from it, hence (450, 1850).
    SceneObject* grandchild = Place(child, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50});
    ExpectRect(WorldRect(grandchild), {450, 1850, 50, 50}, "top-right corner of the child");
}

TEST_F(RectLayout, PivotChangeMovesTheRectangleUnlessTheAnchoredPositionCompensates) {
    SceneObject* o = Place(nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50});
    const Rect before = WorldRect(o);
    RectTransform& rt = o->Rect();
    // The anchored position holds the pivot point in place, so the rectangle slides until its
    // bottom-left corner is where its middle was.
    rt.pivot = {0, 0};
    ExpectRect(WorldRect(o), {before.x + 50, before.y + 25, 100, 50}, "moved by half its size");
    // The position has to change by the pivot change times the size: -0.5 × 100 across and -0.5 ×
    // 50 up.
    rt.anchoredPosition = rt.anchoredPosition + Vec2{-0.5f * 100, -0.5f * 50};
    ExpectRect(WorldRect(o), before, "compensated");
}

// Growing a panel out of a button: the pivot is chosen so that growing with a fixed anchored
// position starts over the button and ends over the target.
TEST_F(RectLayout, PanelGrowingAboutAChosenPivotEndsOverItsTarget) {
    struct Case {
        Vec2 buttonPos, buttonSize, targetPos, targetSize;
    };
    const Case cases[] = {
        {{-300, 500}, {200, 120}, {0, 0}, {900, 1800}},
        {{250, -700}, {300, 300}, {0, 100}, {1000, 1600}},
        {{0, -300}, {900, 150}, {0, 0}, {900, 1200}}, // as wide as the target: no sideways move
    };
    for (const Case& c : cases) {
        SceneObject* button =
            Place(nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, c.buttonPos, c.buttonSize);
        SceneObject* target =
            Place(nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, c.targetPos, c.targetSize);
        // The panel starts as a copy of the button, and its pivot and position are then replaced
        // by the computed ones.
        SceneObject* panel =
            Place(nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, c.buttonPos, c.buttonSize);
        Vec2 offset{};
        // With the pivot shifted by offset, the middle lies at the position minus offset × size,
        // so it travels offset × (target size - button size) against the shift. Setting that
        // travel equal to button minus target gives the division. First case across: -300 / 700 =
        // -0.429. Equal sizes would divide by zero, and no pivot could move the middle then, so
        // the offset stays 0.
        if (c.targetSize.x != c.buttonSize.x)
            offset.x = (c.buttonPos.x - c.targetPos.x) / (c.targetSize.x - c.buttonSize.x);
        if (c.targetSize.y != c.buttonSize.y)
            offset.y = (c.buttonPos.y - c.targetPos.y) / (c.targetSize.y - c.buttonSize.y);
        RectTransform& rt = panel->Rect();
        // The pivot may fall outside 0 to 1: the second case has -800 / 1300 = -0.615 upwards,
        // which gives -0.115.
        rt.pivot = {0.5f + offset.x, 0.5f + offset.y};
        // Makes up for the pivot shift at the button's size, so that the panel still starts over
        // the button. First case across: -300 - 0.429 × 200 = -385.7. At the target's width the
        // middle is then -385.7 + 0.429 × 900 = 0, as wanted.
        rt.anchoredPosition = c.buttonPos + Vec2{offset.x * c.buttonSize.x, offset.y * c.buttonSize.y};
        ExpectRect(WorldRect(panel), WorldRect(button), "starts over the button");
        // Only the size changes from here on; the move to the target follows from the pivot.
        rt.sizeDelta = c.targetSize;
        ExpectRect(WorldRect(panel), WorldRect(target), "ends over the target");
    }
}

// The expected rectangle is the upright box around the turned object, so a quarter turn swaps
// width and height. In the last case the two turns cancel for the child's shape but not for its
// place: its offset of 50 is doubled and turned to point up, which puts its middle at (500, 1100).
struct TransformCase {
    const char* name;
    float parentScale, parentAngle, childScale, childAngle;
    Vec2 childPivot, childPosition;
    Rect expected;
};

TEST_F(RectLayout, ScaleAndTurnApplyAboutThePivotAndDownTheTree) {
    // Parent: 200 × 200 at the canvas centre (500, 1000); child: 40 × 20 at its centre anchor.
    const TransformCase cases[] = {
        {"plain", 1, 0, 1, 0, {0.5f, 0.5f}, {50, 0}, {530, 990, 40, 20}},
        {"parent scale carries position and size", 2, 0, 1, 0, {0.5f, 0.5f}, {50, 0}, {560, 980, 80, 40}},
        {"own scale about a corner pivot", 1, 0, 0.5f, 0, {0, 0}, {50, 0}, {550, 1000, 20, 10}},
        {"own quarter turn", 1, 0, 1, 90, {0.5f, 0.5f}, {50, 0}, {540, 980, 20, 40}},
        {"parent quarter turn moves the child", 1, 90, 1, 0, {0.5f, 0.5f}, {50, 0}, {490, 1030, 20, 40}},
        {"turn and scale combined", 2, 90, 1, -90, {0.5f, 0.5f}, {50, 0}, {460, 1080, 80, 40}},
    };
    for (const TransformCase& c : cases) {
        SceneObject* parent = Place(nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
        parent->Rect().SetUniformScale(c.parentScale);
        parent->Rect().localEulerAngles.z = c.parentAngle;
        SceneObject* child =
            Place(parent, {0.5f, 0.5f}, {0.5f, 0.5f}, c.childPivot, c.childPosition, {40, 20});
        child->Rect().SetUniformScale(c.childScale);
        child->Rect().localEulerAngles.z = c.childAngle;
        ExpectRect(WorldRect(child), c.expected, c.name);
    }
}

TEST_F(RectLayout, TurnedCornersGoAnticlockwise) {
    SceneObject* o = Place(nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    o->Rect().localEulerAngles.z = 90;
    Vec2 corners[4];
    // The corners start at the unturned bottom-left and keep their index when the object turns, so
    // index 0 is no longer at the bottom left here.
    WorldCorners(o, corners);
    // Unturned bottom-left (-100, -50) from the pivot turns to (50, -100).
    EXPECT_NEAR(corners[0].x, 550, EPS);
    EXPECT_NEAR(corners[0].y, 900, EPS);
    // Unturned top-right (100, 50) turns to (-50, 100).
    EXPECT_NEAR(corners[2].x, 450, EPS);
    EXPECT_NEAR(corners[2].y, 1100, EPS);
    EXPECT_NEAR(WorldTransform(o).RotationDegrees(), 90.f, EPS);
}

TEST_F(RectLayout, ScreenRectIsInPixelsFromTheTopLeft) {
    // 1080 × 1920 pixels fitted by height to a 1080 × 2340 reference: 1920/2340 pixels a unit.
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->matchWidthOrHeight = 1.f;
    canvas->SetPixelSize({1080.f, 1920.f});
    const float unit = 1920.f / 2340.f;
    // Pinned to the top-left corner, which is the origin of screen pixels, so only the size shows
    // the scale.
    SceneObject* topLeft = Place(nullptr, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {100, 100});
    ExpectRect(ScreenRect(topLeft), {0, 0, 100 * unit, 100 * unit}, "top-left");
    // The canvas y points up and the screen y down. The top edge is 10 + 50 = 60 units above the
    // bottom, so the screen y is the pixel height less 60 units.
    SceneObject* bottomRight = Place(nullptr, {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 50});
    ExpectRect(ScreenRect(bottomRight), {1080 - 110 * unit, 1920 - 60 * unit, 100 * unit, 50 * unit},
               "bottom-right");
}

TEST_F(RectLayout, SetWidthAccountsForAnchorsApart) {
    RectTransform rt;
    rt.anchorMin = {0.25f, 0};
    rt.anchorMax = {0.75f, 1};
    // The second argument is the parent's width. The anchors already span half of it, 200, so the
    // size field needs only the remaining 100.
    rt.SetWidth(300, 400);
    EXPECT_FLOAT_EQ(rt.sizeDelta.x, 100);
    EXPECT_FLOAT_EQ(rt.Size({400, 0}).x, 300);
}

TEST(Transform2D, InverseUndoesAndDegenerateMapsHaveNone) {
    RectTransform rt;
    rt.anchoredPosition = {30, -40};
    rt.SetUniformScale(2.5f);
    rt.localEulerAngles.z = 33;
    const Transform2D m = rt.LocalTransform({-50, -50, 100, 100});
    Transform2D inv;
    // The inverse is written to the argument and means something only when the call returns true,
    // so the test stops here if it fails.
    ASSERT_TRUE(m.Inverse(inv));
    const Vec2 back = inv.Apply(m.Apply({7, -3}));
    EXPECT_NEAR(back.x, 7, 1e-4f);
    EXPECT_NEAR(back.y, -3, 1e-4f);
    // A scale of zero maps every point to one, which cannot be undone.
    rt.SetUniformScale(0);
    EXPECT_FALSE(rt.LocalTransform({-50, -50, 100, 100}).Inverse(inv));
}

} // namespace
