/*
 * Checks the commands UISystem builds from a scene: shapes, text runs and clips, with their pixel
 * positions, colours and order. The fixture puts a canvas at half scale on the screen and installs
 * fake font metrics, so expected numbers can be worked out by hand. Tests add boxes and images
 * through its helpers, then build the list and compare. Canvas units count upwards from the
 * bottom, screen pixels downwards from the top, so expected y values are flipped as well as
 * halved.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/Image.h"
#include "engine/ui/MeshModifier.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

using namespace tw;

namespace {

// Tolerance for results that went through scaling or turning; it serves pixels, degrees and colour
// channels alike.
constexpr float EPS = 1e-3f;

void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, EPS);
    EXPECT_NEAR(actual.y, expected.y, EPS);
    EXPECT_NEAR(actual.width, expected.width, EPS);
    EXPECT_NEAR(actual.height, expected.height, EPS);
}

// Colour 1 along the top edge, colour 2 along the bottom, like the game's two-colour gradient.
class VerticalGradient : public MeshModifier {
public:
    Color top{1, 0, 0, 1};
    Color bottom{0, 0, 1, 1};
    // The gradient multiplies the base colour, so a white base shows it unchanged and the base's
    // alpha is kept. uv.y is 0 at the bottom edge and 1 at the top.
    Color VertexColor(Vec2 uv, Color base) const override {
        const Color g = Color::Lerp(bottom, top, uv.y);
        return {base.r * g.r, base.g * g.g, base.b * g.b, base.a * g.a};
    }
};

// A 1080 × 2340 reference canvas on a 540 × 1170 screen: half a pixel per canvas unit.
struct DrawListFixture : ::testing::Test {
    FakeFontMetrics metrics;
    Engine engine;
    UISystem ui{engine, {540, 1170}};
    SceneObject* canvas = nullptr;

    void SetUp() override {
        // The active metrics are set through a global pointer to a fixture member. TearDown resets
        // it so that it does not outlive that member.
        SetActiveFontMetrics(&metrics);
        canvas = engine.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        // 540 / 1080 and 1170 / 2340 are both 0.5, so the scale is the same whether width or
        // height is matched.
        canvas->AddComponent<CanvasScaler>();
    }
    void TearDown() override { SetActiveFontMetrics(nullptr); }

    // A null parent stands for the canvas. With the default anchors, position is the pivot's
    // offset from the parent's centre.
    SceneObject* Box(SceneObject* parent, Vec2 position, Vec2 size, const char* name = "box") {
        SceneObject* o = engine.CreateObject(name, parent ? parent : canvas);
        o->Rect().anchoredPosition = position;
        o->Rect().sizeDelta = size;
        return o;
    }
    // The tag goes into the red channel, where tests use it to tell images apart in the list.
    Image* Picture(SceneObject* parent, Vec2 position, Vec2 size, float tag = 1.f) {
        auto* image = Box(parent, position, size)->AddComponent<Image>();
        image->color = {tag, 1, 1, 1};
        return image;
    }
    // Builds a new list on each call, so changes made since the last call show up, and returns
    // copies.
    std::vector<DrawShape> Shapes() {
        std::vector<DrawShape> shapes;
        for (const DrawCommand& c : ui.BuildDrawList().Commands())
            if (c.kind == DrawCommand::Kind::Shape) shapes.push_back(c.shape);
        return shapes;
    }
    std::vector<DrawText> Texts() {
        std::vector<DrawText> texts;
        for (const DrawCommand& c : ui.BuildDrawList().Commands())
            if (c.kind == DrawCommand::Kind::Text) texts.push_back(c.text);
        return texts;
    }
};

using DrawListBuild = DrawListFixture;

TEST_F(DrawListBuild, ImageBecomesAShapeInScreenPixels) {
    // 200 × 100 units, pivot 100 units right of the canvas centre (540, 1170).
    Picture(nullptr, {100, 0}, {200, 100});
    const auto shapes = Shapes();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].kind, ShapeKind::Rectangle);
    ExpectRect(shapes[0].rect, {270, 560, 100, 50});
    EXPECT_EQ(shapes[0].rotation, 0.f);
}

struct FillCase {
    const char* name;
    ImageShape shape;
    float fillAmount;
    std::optional<float> drawn; // none: nothing is drawn
};

// For circles and rings the fill is limited to 1, and nothing is drawn at 0, below it or when it
// is not a number. Shapes that ignore the fill carry 1 in the list, even when the image says 0.
TEST_F(DrawListBuild, RadialFillReachesTheDrawListForRoundShapesOnly) {
    const FillCase cases[] = {
        {"quarter circle", ImageShape::Circle, 0.25f, 0.25f},
        {"half ring", ImageShape::Ring, 0.5f, 0.5f},
        {"full ring", ImageShape::Ring, 1.f, 1.f},
        {"overfull ring is whole", ImageShape::Ring, 1.7f, 1.f},
        {"empty circle draws nothing", ImageShape::Circle, 0.f, std::nullopt},
        {"negative fill draws nothing", ImageShape::Circle, -0.3f, std::nullopt},
        {"fill that is not a number draws nothing", ImageShape::Ring, std::nanf(""), std::nullopt},
        {"rectangle ignores fill", ImageShape::Rectangle, 0.3f, 1.f},
        {"rounded rectangle ignores fill", ImageShape::RoundedRectangle, 0.f, 1.f},
    };
    for (const FillCase& c : cases) {
        Image* image = Picture(nullptr, {0, 0}, {100, 100});
        image->shape = c.shape;
        image->fillAmount = c.fillAmount;
        const auto shapes = Shapes();
        if (c.drawn) {
            ASSERT_EQ(shapes.size(), 1u) << c.name;
            EXPECT_FLOAT_EQ(shapes[0].fillAmount, *c.drawn) << c.name;
        } else {
            EXPECT_TRUE(shapes.empty()) << c.name;
        }
        // The next case counts shapes again, so this image has to be gone by then; a frame is run
        // after Destroy before another is added.
        engine.Destroy(image->Owner());
        engine.Frame(Engine::FRAME_60);
    }
}

TEST_F(DrawListBuild, ShapeMeasuresAreScaledToPixels) {
    Image* ring = Picture(nullptr, {0, 0}, {400, 400});
    ring->shape = ImageShape::Ring;
    ring->ringThickness = 20;
    Image* rounded = Picture(nullptr, {0, 0}, {400, 100});
    rounded->shape = ImageShape::RoundedRectangle;
    rounded->cornerRadius = 30;
    Image* pill = Picture(nullptr, {0, 0}, {400, 100});
    pill->shape = ImageShape::RoundedRectangle;
    pill->cornerRadius = 500; // no more than half the shorter side
    // The radius is limited in the box's own units, 500 to 50, before scaling. The object's scale
    // of 2 and the canvas's 0.5 then cancel out, which leaves 50 pixels and a width of 400.
    pill->Owner()->Rect().SetUniformScale(2.f);
    const auto shapes = Shapes();
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_FLOAT_EQ(shapes[0].thickness, 10.f);
    EXPECT_FLOAT_EQ(shapes[1].radius, 15.f);
    EXPECT_FLOAT_EQ(shapes[2].radius, 50.f);
    EXPECT_FLOAT_EQ(shapes[2].rect.width, 400.f);
}

TEST_F(DrawListBuild, AlphaMultipliesAndInvisibleOrInactiveSubtreesAreSkipped) {
    SceneObject* faded = Box(nullptr, {0, 0}, {500, 500});
    faded->AddComponent<CanvasGroup>()->alpha = 0.5f;
    SceneObject* fadedMore = Box(faded, {0, 0}, {500, 500});
    fadedMore->AddComponent<CanvasGroup>()->alpha = 0.5f;
    // Its final alpha is 0.5 * 0.5 * 0.8 = 0.2: two groups above it and its own colour.
    Image* dim = Picture(fadedMore, {0, 0}, {100, 100}, 0.1f);
    dim->color.a = 0.8f;

    SceneObject* hidden = Box(nullptr, {0, 0}, {500, 500});
    hidden->AddComponent<CanvasGroup>()->alpha = 0.f;
    Picture(hidden, {0, 0}, {100, 100}, 0.2f);

    SceneObject* inactive = Box(nullptr, {0, 0}, {500, 500});
    Picture(inactive, {0, 0}, {100, 100}, 0.3f);
    // Switching off the parent is enough to drop the picture below it, which stays active itself.
    inactive->SetActive(false);

    Image* transparent = Picture(nullptr, {0, 0}, {100, 100}, 0.4f);
    transparent->color.a = 0.f;
    Picture(nullptr, {0, 0}, {0, 100}, 0.5f); // no width
    Picture(nullptr, {0, 0}, {100, 100}, 0.6f)->SetEnabled(false);
    Picture(nullptr, {0, 0}, {100, 100}, 0.7f);

    const auto shapes = Shapes();
    // Of seven pictures, five are left out: under a zero alpha, under an inactive parent, fully
    // transparent, without width, and disabled.
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_FLOAT_EQ(shapes[0].color.r, 0.1f);
    EXPECT_FLOAT_EQ(shapes[0].color.a, 0.2f);
    EXPECT_FLOAT_EQ(shapes[0].color.a, EffectiveAlpha(dim->Owner()) * dim->color.a);
    EXPECT_FLOAT_EQ(shapes[1].color.r, 0.7f);
    EXPECT_FLOAT_EQ(shapes[1].color.a, 1.f);
}

TEST_F(DrawListBuild, ParentsDrawBeforeChildrenAndSiblingsInOrder) {
    // The whole subtree of a comes before its sibling 0.4, so children cover their parent and
    // later siblings cover both.
    SceneObject* a = Picture(nullptr, {0, 0}, {100, 100}, 0.1f)->Owner();
    Picture(a, {0, 0}, {50, 50}, 0.2f);
    Picture(a, {0, 0}, {50, 50}, 0.3f);
    Picture(nullptr, {0, 0}, {100, 100}, 0.4f);
    std::vector<float> order;
    for (const DrawShape& s : Shapes())
        order.push_back(s.color.r);
    EXPECT_EQ(order, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
}

TEST_F(DrawListBuild, TurnsAndScalesReachShapesAboutTheirPivots) {
    SceneObject* parent = Box(nullptr, {0, 0}, {200, 200});
    parent->Rect().localEulerAngles.z = 90;
    Image* child = Picture(parent, {100, 0}, {10, 20});
    child->Owner()->Rect().SetUniformScale(2.f);
    const auto shapes = Shapes();
    ASSERT_EQ(shapes.size(), 1u);
    // The child's pivot turns from (100, 0) to (0, 100) about the centre: (540, 1270) in
    // canvas units, (270, 535) in pixels. Its unturned box keeps its own 20 × 40 units.
    ExpectRect(shapes[0].rect, {265, 525, 10, 20});
    EXPECT_NEAR(shapes[0].rotation, 90.f, EPS);
}

TEST_F(DrawListBuild, TextRunsArePlacedAndSizedInPixels) {
    SceneObject* box = Box(nullptr, {0, 0}, {400, 200});
    // Anchor and pivot share the top-left corner, so the text starts at pixel (0, 0) and the
    // expected origins hold no other offset.
    box->Rect().anchorMin = box->Rect().anchorMax = {0, 1};
    box->Rect().pivot = {0, 1};
    auto* text = box->AddComponent<Text>();
    text->fontSize = 40;
    text->text = "Hi <size=80>there</size>";
    text->color = {0.5f, 0.5f, 0.5f, 1};
    text->font = "Bold";
    const auto texts = Texts();
    // The size tag splits the text into two runs and does not appear in either. The space before
    // it stays in the first run and counts towards its width.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Hi ");
    EXPECT_EQ(texts[0].font, "Bold");
    EXPECT_FLOAT_EQ(texts[0].size, 20.f);
    // The line is 96 units tall (the larger run); the smaller run sits lower to share its baseline.
    EXPECT_NEAR(texts[0].origin.x, 0.f, EPS);
    EXPECT_NEAR(texts[0].origin.y, (96.f - 48.f) * Text::BASELINE * 0.5f, EPS);
    EXPECT_EQ(texts[1].text, "there");
    EXPECT_FLOAT_EQ(texts[1].size, 40.f);
    // Three characters of 20 units each, half the font size of 40 in the fake metrics, make 60
    // units or 30 pixels.
    EXPECT_NEAR(texts[1].origin.x, 3 * 20.f * 0.5f, EPS);
    EXPECT_NEAR(texts[1].origin.y, 0.f, EPS);
    EXPECT_EQ(texts[1].color, text->color);
}

TEST_F(DrawListBuild, MeshModifierColoursCornersAndTextRuns) {
    Image* image = Picture(nullptr, {0, 0}, {100, 100});
    image->color = {1, 1, 1, 0.5f};
    auto* gradient = image->Owner()->AddComponent<VerticalGradient>();

    SceneObject* label = Box(nullptr, {0, 0}, {200, 24});
    auto* text = label->AddComponent<Text>();
    text->fontSize = 10;
    // The upper line's centre is 18 units above the bottom of the 24-unit box, so v is 18 / 24 =
    // 0.75. The gradient there is 0.75 red and 0.25 blue; the lower line has these swapped.
    text->text = "top\nbottom"; // two 12-unit lines filling the rectangle
    label->AddComponent<VerticalGradient>();

    const DrawList& list = ui.BuildDrawList();
    // One shape and one text run per line. A run has a single colour, while a shape has one for
    // each corner, listed clockwise from the top left.
    ASSERT_EQ(list.Size(), 3u);
    const DrawShape& s = list.Commands()[0].shape;
    ASSERT_TRUE(s.hasVertexColors);
    EXPECT_EQ(s.vertexColors[0], gradient->top);    // top-left
    EXPECT_EQ(s.vertexColors[1], gradient->top);    // top-right
    EXPECT_EQ(s.vertexColors[2], gradient->bottom); // bottom-right
    EXPECT_EQ(s.vertexColors[3], gradient->bottom); // bottom-left
    EXPECT_FLOAT_EQ(s.color.a, 0.5f);               // the image's alpha is applied once, by color.a

    // Each run takes the colour at its centre: v = 0.75 and 0.25.
    const DrawText& top = list.Commands()[1].text;
    const DrawText& bottom = list.Commands()[2].text;
    EXPECT_NEAR(top.color.r, 0.75f, EPS);
    EXPECT_NEAR(top.color.b, 0.25f, EPS);
    EXPECT_NEAR(bottom.color.r, 0.25f, EPS);
    EXPECT_NEAR(bottom.color.b, 0.75f, EPS);

    gradient->SetEnabled(false);
    // Needs a new build, since the shape read above was made while the gradient was still enabled.
    EXPECT_FALSE(ui.BuildDrawList().Commands()[0].shape.hasVertexColors);
}

TEST_F(DrawListBuild, MasksClipTheirChildrenAndNestedMasksIntersect) {
    // Mask: 200 × 100 units at the centre -> pixels (220, 560, 100, 50).
    Image* maskImage = Picture(nullptr, {0, 0}, {200, 100}, 0.1f);
    SceneObject* mask = maskImage->Owner();
    mask->AddComponent<RectMask>();
    // Spans 490..690 units while the mask ends at 640. The picture's own rectangle is not cut; the
    // clip command before it does the limiting.
    Picture(mask, {150, 0}, {200, 50}, 0.2f); // sticks out to the right
    SceneObject* inner = Picture(mask, {100, 0}, {100, 100}, 0.3f)->Owner();
    inner->AddComponent<RectMask>();
    Picture(inner, {0, 0}, {50, 50}, 0.4f);
    Picture(nullptr, {0, 0}, {10, 10}, 0.5f); // after the mask: not clipped

    const auto& commands = ui.BuildDrawList().Commands();
    std::vector<std::string> kinds;
    for (const DrawCommand& c : commands) {
        // to_string writes six decimals, so the first three characters turn 0.1 into "0.1" and
        // give readable labels.
        if (c.kind == DrawCommand::Kind::Shape)
            kinds.push_back("shape " + std::to_string(c.shape.color.r).substr(0, 3));
        else if (c.kind == DrawCommand::Kind::Clip)
            kinds.push_back(c.clip.enabled ? "clip" : "no clip");
    }
    // The mask's own image comes before its clip, so a mask limits its children and not itself.
    // Nothing follows the inner mask inside the outer one, so the list goes straight to "no clip"
    // without setting the outer clip again.
    EXPECT_EQ(kinds, (std::vector<std::string>{"shape 0.1", "clip", "shape 0.2", "shape 0.3", "clip",
                                               "shape 0.4", "no clip", "shape 0.5"}));
    ExpectRect(commands[1].clip.rect, {220, 560, 100, 50});
    // The inner mask spans pixels 295..345 across, but the outer one ends at 320.
    ExpectRect(commands[4].clip.rect, {295, 560, 25, 50});
}

TEST_F(DrawListBuild, EverythingUnderAnEmptyMaskIsLeftOut) {
    // With no width the mask leaves no visible area. The child has a proper size and colour, so
    // the mask alone is what removes it.
    SceneObject* mask = Box(nullptr, {0, 0}, {0, 100});
    mask->AddComponent<RectMask>();
    Picture(mask, {0, 0}, {50, 50});
    EXPECT_TRUE(Shapes().empty());
}

} // namespace
