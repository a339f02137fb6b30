/*
 * Checks how canvases get their scale and size, the order in which they are drawn, and how
 * CanvasGroup alphas combine down the tree. Scaling tests run a layout pass and then read the
 * canvas; ordering tests build a draw list and recognise each image by its red channel. Alpha is
 * checked both through EffectiveAlpha and in the finished draw command, which have to agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/UISystem.h"

using namespace tw;

namespace {

// Weight 0 fits the width and 1 the height of a 1080 × 2340 reference. For a 1080 × 1920 screen at
// weight 1 the scale is 1920 / 2340, about 0.82, and the canvas is 1080 / 0.82, about 1316 units
// wide.
struct ScaleCase {
    Vec2 screen;
    float weight;
    float scale;
    Vec2 canvasSize;
};

TEST(CanvasScaling, ScreenSizeAndWeightGiveScaleAndCanvasSize) {
    const ScaleCase cases[] = {
        {{1080, 1920}, 0, 1.f, {1080, 1920}},
        {{1080, 1920}, 1, 1920.f / 2340.f, {1316.25f, 2340}},
        {{1080, 2340}, 0, 1.f, {1080, 2340}},
        {{1080, 2340}, 1, 1.f, {1080, 2340}},
        {{1440, 3200}, 0, 1440.f / 1080.f, {1080, 2400}},
        {{1440, 3200}, 1, 3200.f / 2340.f, {1053, 2340}},
        // Between the two the blend is logarithmic: the geometric mean at 0.5.
        {{1080, 1920},
         0.5f,
         std::sqrt(1920.f / 2340.f),
         {1080 / std::sqrt(1920.f / 2340.f), 1920 / std::sqrt(1920.f / 2340.f)}},
    };
    for (const ScaleCase& c : cases) {
        Engine engine;
        SceneObject* root = engine.CreateObject("Canvas");
        auto* canvas = root->AddComponent<Canvas>();
        root->AddComponent<CanvasScaler>()->matchWidthOrHeight = c.weight;
        UISystem ui(engine, c.screen);
        // Scale, size and the root's rectangle are results of this pass, so it has to come before
        // the checks.
        ui.Layout();
        SCOPED_TRACE(::testing::Message() << c.screen.x << "x" << c.screen.y << " weight " << c.weight);
        EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-5f);
        EXPECT_NEAR(canvas->Size().x, c.canvasSize.x, 1e-2f);
        EXPECT_NEAR(canvas->Size().y, c.canvasSize.y, 1e-2f);
        // The canvas's own rectangle is the screen in canvas units.
        const Rect r = WorldRect(root);
        EXPECT_NEAR(r.width, c.canvasSize.x, 1e-2f);
        EXPECT_NEAR(r.height, c.canvasSize.y, 1e-2f);
        EXPECT_NEAR(root->Rect().sizeDelta.x, c.canvasSize.x, 1e-2f);
    }
}

TEST(CanvasScaling, BadSizesStillGiveAFiniteScale) {
    // Bad reference sizes and a weight that is not a number meet two bad screens and one good one.
    // Both checks on the scale are needed: infinity is also above 0, and a zero scale would make
    // the canvas size infinite.
    CanvasScaler scaler;
    scaler.referenceResolution = {0, -5};
    scaler.matchWidthOrHeight = std::nanf("");
    for (Vec2 screen : {Vec2{0, 0}, Vec2{-10, 100}, Vec2{1080, 2340}}) {
        const float s = scaler.ScaleFactor(screen);
        EXPECT_TRUE(std::isfinite(s) && s > 0.f) << screen.x << "x" << screen.y;
    }
}

TEST(CanvasScaling, WithoutAScalerAUnitIsAPixel) {
    Engine engine;
    auto* canvas = engine.CreateObject("Canvas")->AddComponent<Canvas>();
    UISystem ui(engine, {720, 1280});
    ui.Layout();
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.f);
    EXPECT_EQ(canvas->Size(), (Vec2{720, 1280}));
}

// ---- drawing order of canvases ----

struct CanvasOrder : ::testing::Test {
    // Declared before ui, whose initialiser takes it; members are built in this order and
    // destroyed in reverse.
    Engine engine;
    UISystem ui{engine, {1080, 2340}};

    // A full-screen image whose red channel names it.
    SceneObject* Layer(SceneObject* parent, float tag, int sortingOrder = 0, bool canvas = true) {
        SceneObject* o = engine.CreateObject("layer", parent);
        if (canvas) o->AddComponent<Canvas>()->sortingOrder = sortingOrder;
        // Stretched over the parent with no margin, so the layers cover the same area and differ
        // in order alone.
        o->Rect().anchorMin = {0, 0};
        o->Rect().anchorMax = {1, 1};
        o->Rect().sizeDelta = {0, 0};
        o->AddComponent<Image>()->color = {tag, 0, 0, 1};
        return o;
    }
    // Tags are compared exactly, which works because fading changes the alpha channel and leaves
    // red as it was set.
    std::vector<float> DrawnTags() {
        std::vector<float> tags;
        for (const DrawCommand& c : ui.BuildDrawList().Commands())
            if (c.kind == DrawCommand::Kind::Shape) tags.push_back(c.shape.color.r);
        return tags;
    }
};

TEST_F(CanvasOrder, RootCanvasesDrawInSceneOrderAndSortingOrderOverrides) {
    // Sorting orders are 0, 1, 0 and -1. The two zeros keep their creation order, between 0.4 in
    // front of them in the list and 0.2 behind.
    Layer(nullptr, 0.1f);
    Layer(nullptr, 0.2f, 1);
    Layer(nullptr, 0.3f);
    Layer(nullptr, 0.4f, -1);
    EXPECT_EQ(DrawnTags(), (std::vector<float>{0.4f, 0.1f, 0.3f, 0.2f}));
}

TEST_F(CanvasOrder, NestedCanvasIsPartOfItsParentsLayer) {
    SceneObject* a = Layer(nullptr, 0.1f);
    // As a root canvas, 99 would put it last; here it still comes before 0.3.
    Layer(a, 0.2f, 99); // its sorting order means nothing inside another canvas
    Layer(nullptr, 0.3f);
    // A canvas below a plain object is a root canvas of its own, in scene order.
    SceneObject* plain = engine.CreateObject("Managers");
    Layer(plain, 0.4f);
    EXPECT_EQ(DrawnTags(), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
}

TEST_F(CanvasOrder, DisabledCanvasHidesItsTree) {
    SceneObject* a = Layer(nullptr, 0.1f);
    Layer(a, 0.2f, 0, false);
    SceneObject* b = Layer(nullptr, 0.3f);
    SceneObject* nested = Layer(b, 0.4f);
    Layer(nested, 0.5f, 0, false);
    // Hides the canvas object's own image and the plain child 0.2. Disabling the nested canvas
    // takes out 0.4 and 0.5 but leaves its parent's 0.3.
    a->GetComponent<Canvas>()->SetEnabled(false);
    nested->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(DrawnTags(), (std::vector<float>{0.3f}));
}

// ---- effective alpha ----

struct AlphaCase {
    const char* name;
    // Per level from the root down: the alphas of that object's groups (one or two; a
    // negative entry stands for a disabled group of that magnitude).
    std::vector<std::vector<float>> levels;
    float expected;
};

TEST(EffectiveAlphaTest, GroupsMultiplyDownTheTree) {
    const AlphaCase cases[] = {
        {"no groups", {{}, {}, {}}, 1.f},
        {"one group above", {{0.5f}, {}, {}}, 0.5f},
        {"nested groups", {{0.5f}, {0.5f}, {0.8f}}, 0.2f},
        {"two groups on one object", {{}, {0.5f, 0.5f}, {}}, 0.25f},
        {"a zero anywhere hides", {{1.f}, {0.f}, {1.f}}, 0.f},
        {"disabled groups do not count", {{-0.1f}, {0.5f}, {}}, 0.5f},
        {"values beyond 0..1 are clamped", {{1.5f}, {0.5f}, {}}, 0.5f},
    };
    for (const AlphaCase& c : cases) {
        Engine engine;
        SceneObject* o = nullptr;
        for (const auto& groups : c.levels) {
            // Each object hangs below the previous one, so o ends as the deepest and its alpha
            // takes in the whole chain. The nested case gives 0.5 * 0.5 * 0.8 = 0.2; without
            // clamping, 1.5 above 0.5 would give 0.75.
            o = engine.CreateObject("level", o);
            for (float a : groups) {
                auto* g = o->AddComponent<CanvasGroup>();
                g->alpha = a < 0.f ? -a : a;
                if (a < 0.f) g->SetEnabled(false);
            }
        }
        EXPECT_NEAR(EffectiveAlpha(o), c.expected, 1e-6f) << c.name;
    }
    // With no object there is nothing to multiply, so the result is the neutral 1.
    EXPECT_FLOAT_EQ(EffectiveAlpha(nullptr), 1.f);
}

TEST(EffectiveAlphaTest, GroupsAboveACanvasFadeItAndTheDrawListAgrees) {
    Engine engine;
    UISystem ui(engine, {1080, 2340});
    SceneObject* holder = engine.CreateObject("holder");
    auto* outer = holder->AddComponent<CanvasGroup>();
    outer->alpha = 0.5f;
    SceneObject* canvas = engine.CreateObject("Canvas", holder);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasGroup>()->alpha = 0.5f;
    SceneObject* o = engine.CreateObject("image", canvas);
    o->AddComponent<Image>();
    const DrawList& list = ui.BuildDrawList();
    // Stops the test if the image is missing, before the first command is read.
    ASSERT_EQ(list.Size(), 1u);
    EXPECT_FLOAT_EQ(list.Commands()[0].shape.color.a, 0.25f);
    EXPECT_FLOAT_EQ(EffectiveAlpha(o), 0.25f);
    // A group above the canvas that lets touches through does so for the canvas too.
    ui.Layout();
    EXPECT_EQ(ui.HitTest({540, 1170}), o);
    outer->blocksRaycasts = false;
    ui.Layout();
    EXPECT_EQ(ui.HitTest({540, 1170}), nullptr);
}

TEST(EffectiveAlphaTest, NotANumberCountsAsInvisible) {
    Engine engine;
    SceneObject* o = engine.CreateObject("o");
    // Left alone, this value would spread through the product and equal nothing, not even itself.
    o->AddComponent<CanvasGroup>()->alpha = std::nanf("");
    EXPECT_EQ(EffectiveAlpha(o), 0.f);
}

} // namespace
