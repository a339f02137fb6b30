// The headless screen draws the draw list into pixels: shapes where they belong, gradients,
// clips and texts, and screenshots that read back as what was drawn.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>

#include "backends/headless/HeadlessBackend.h"
#include "backends/sdl/SdlRenderer.h"

namespace tw {
namespace {

// Signed integers, so that sums and differences of channels do not wrap as 8-bit values would.
struct Rgb {
    int r, g, b;
};
// Takes a pixel as alpha, red, green and blue from the top byte down, and drops the alpha:
// 0x33B34D gives 51, 179 and 77.
Rgb Split(std::uint32_t p) {
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
            static_cast<int>(p & 0xFF)};
}

// Each test opens a screen of its own, so neither pixels nor cached texts carry over from one test
// to the next.
class HeadlessRender : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessBackend::Options o;
        o.width = 200;
        o.height = 300;
        o.fontsFolder = std::string(TWINSAY_SOURCE_ASSETS) + "/fonts";
        std::string error;
        // A fatal failure in SetUp keeps the test body from running on a screen that did not open.
        ASSERT_TRUE(screen.Open(o, error)) << error;
    }
    // Fields not set here keep their defaults; callers add thickness, radius or corner colours
    // afterwards.
    static DrawShape Shape(ShapeKind kind, Rect r, Color c) {
        DrawShape s;
        s.kind = kind;
        s.rect = r;
        s.color = c;
        return s;
    }
    static DrawText Label(std::string text, Vec2 at, float size, Color c) {
        DrawText t;
        t.text = std::move(text);
        t.origin = at;
        t.size = size;
        t.color = c;
        return t;
    }
    // Pixels in the box that differ from `background`.
    int Marked(Rect box, std::uint32_t background) {
        int n = 0;
        // The right and bottom edges are left out, so a box from x = 60 with width 40 ends at
        // column 99 and shares no pixel with one that starts at 100.
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y)
            for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.width); ++x)
                n += (screen.PixelAt(x, y) & 0xFFFFFFu) != (background & 0xFFFFFFu);
        return n;
    }
    HeadlessBackend screen;
};

TEST_F(HeadlessRender, ShapesLandWhereTheListPutsThem) {
    DrawList list;
    list.AddShape(Shape(ShapeKind::Circle, {20, 20, 60, 60}, {1, 0, 0, 1}));
    DrawShape ring = Shape(ShapeKind::Ring, {100, 20, 80, 80}, {0, 1, 0, 1});
    // The band runs inward from the rectangle. Around the centre 140,60 it covers distances from
    // 30 to 40, and the sample at 140,25 is 35 away.
    ring.thickness = 10;
    list.AddShape(ring);
    DrawShape rounded = Shape(ShapeKind::RoundedRectangle, {20, 150, 160, 60}, {0, 0, 1, 1});
    rounded.radius = 20;
    list.AddShape(rounded);
    screen.Draw(list, {0, 0, 0, 1});

    EXPECT_EQ(screen.PixelAt(50, 50) & 0xFFFFFFu, 0xFF0000u);   // circle centre
    // This point is about 40 pixels from the centre, beyond the circle's radius of 30.
    EXPECT_EQ(screen.PixelAt(22, 22) & 0xFFFFFFu, 0x000000u);   // its bounding box's corner
    EXPECT_EQ(screen.PixelAt(140, 25) & 0xFFFFFFu, 0x00FF00u);  // on the ring
    EXPECT_EQ(screen.PixelAt(140, 60) & 0xFFFFFFu, 0x000000u);  // the ring's hole
    EXPECT_EQ(screen.PixelAt(100, 180) & 0xFFFFFFu, 0x0000FFu); // rounded rectangle
    // The corner's arc is centred at 40,170; this point is about 27 away from there, outside the
    // radius of 20.
    EXPECT_EQ(screen.PixelAt(21, 151) & 0xFFFFFFu, 0x000000u);  // outside its rounded corner
    EXPECT_EQ(screen.PixelAt(25, 180) & 0xFFFFFFu, 0x0000FFu);  // its straight side
    // Edges are smoothed: along a row that meets the rim at a slant, a pixel is between the
    // two colours.
    bool partial = false;
    // Row 30 is 20 above the circle's centre, so the rim crosses it at 50 - sqrt(900 - 400), about
    // x = 27.6, which lies inside the scanned range.
    for (int x = 15; x < 35 && !partial; ++x) {
        const Rgb p = Split(screen.PixelAt(x, 30));
        partial = p.r > 20 && p.r < 235;
    }
    EXPECT_TRUE(partial);
}

TEST_F(HeadlessRender, GradientsRunFromCornerColourToCornerColour) {
    DrawList list;
    DrawShape bg = Shape(ShapeKind::Rectangle, {0, 0, 200, 300}, {1, 1, 1, 1});
    bg.hasVertexColors = true;
    // Corners 0 and 1 are the top pair, 2 and 3 the bottom pair. Equal colours within a pair make
    // the gradient run straight down.
    bg.vertexColors[0] = bg.vertexColors[1] = {1, 0, 0, 1};
    bg.vertexColors[2] = bg.vertexColors[3] = {0, 0, 1, 1};
    list.AddShape(bg);
    screen.Draw(list, {0, 1, 0, 1});
    const Rgb top = Split(screen.PixelAt(100, 0)), mid = Split(screen.PixelAt(100, 150)),
              bottom = Split(screen.PixelAt(100, 299));
    EXPECT_GE(top.r, 250);
    EXPECT_LE(top.b, 5);
    // Halfway down, both channels are near 127.5; the margin allows for rounding and for sampling
    // at pixel centres.
    EXPECT_NEAR(mid.r, 128, 3);
    EXPECT_NEAR(mid.b, 128, 3);
    EXPECT_LE(bottom.r, 5);
    EXPECT_GE(bottom.b, 250);
    // Channels cannot be negative, so a zero sum means that green is zero in all three samples.
    EXPECT_EQ(top.g + mid.g + bottom.g, 0); // the green clear colour is covered everywhere
}

TEST_F(HeadlessRender, ClipsCutShapesAndTexts) {
    DrawList list;
    DrawClip clip;
    clip.enabled = true;
    clip.rect = {0, 0, 100, 300};
    // A clip applies to what is added after it, until the next SetClip. Draw runs only once, at
    // the end, so a single list has to carry clipped and unclipped items together.
    list.SetClip(clip);
    list.AddShape(Shape(ShapeKind::Rectangle, {50, 10, 100, 40}, {1, 1, 1, 1}));
    // The text starts inside the clip and, at this size, runs well past x = 100. Marks on the left
    // and none on the right show that it is cut at the edge, not dropped as a whole.
    list.AddText(Label("WWWWWWWW", {60, 100}, 30, {1, 1, 1, 1}));
    clip.enabled = false;
    list.SetClip(clip);
    list.AddShape(Shape(ShapeKind::Rectangle, {50, 250, 100, 40}, {1, 1, 1, 1}));
    screen.Draw(list, {0, 0, 0, 1});
    EXPECT_EQ(screen.PixelAt(80, 30) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(screen.PixelAt(120, 30) & 0xFFFFFFu, 0u);
    EXPECT_GT(Marked({60, 100, 40, 40}, 0xFF000000u), 50);
    EXPECT_EQ(Marked({100, 90, 100, 60}, 0xFF000000u), 0);
    EXPECT_EQ(screen.PixelAt(120, 270) & 0xFFFFFFu, 0xFFFFFFu); // after the clip ends
}

TEST_F(HeadlessRender, TextsAreRasterisedOnceAndTintedAfterwards) {
    SdlRenderer& drawer = screen.Drawer();
    // The counter keeps growing, so the checks compare it with its value at the start.
    const auto before = drawer.GetStats().rasterised;
    DrawList list;
    list.AddText(Label("Zażółć gęślą jaźń", {10, 10}, 24, {1, 1, 1, 1}));
    for (int frame = 0; frame < 20; ++frame) {
        // A fade: the colour changes every frame, the text does not.
        DrawList fading;
        // Alpha rises from 0 to 0.95, so the last frame leaves visible letters for the Marked
        // check. If the colour helped to identify a cached text, the count would grow with the
        // frames instead of staying at one.
        fading.AddText(Label("Zażółć gęślą jaźń", {10, 10}, 24, {1, 1, 1, frame / 20.f}));
        screen.Draw(fading, {0, 0, 0, 1});
    }
    EXPECT_EQ(drawer.GetStats().rasterised - before, 1u);
    EXPECT_GT(Marked({10, 10, 190, 40}, 0xFF000000u), 100);
    // Another size is another picture.
    DrawList bigger;
    bigger.AddText(Label("Zażółć gęślą jaźń", {10, 10}, 30, {1, 1, 1, 1}));
    screen.Draw(bigger, {0, 0, 0, 1});
    EXPECT_EQ(drawer.GetStats().rasterised - before, 2u);
}

TEST_F(HeadlessRender, UnusedTextsLeaveTheCache) {
    SdlRenderer& drawer = screen.Drawer();
    DrawList once;
    once.AddText(Label("42%", {10, 10}, 24, {1, 1, 1, 1}));
    screen.Draw(once, {0, 0, 0, 1});
    const std::size_t withText = drawer.GetStats().cachedTexts;
    EXPECT_GE(withText, 1u);
    DrawList empty;
    // The <= gives one render more than the limit. None of them uses the text, so it grows old
    // enough to be dropped.
    for (std::uint64_t i = 0; i <= SdlRenderer::EVICT_AFTER_RENDERS; ++i)
        screen.Draw(empty, {0, 0, 0, 1});
    EXPECT_EQ(drawer.GetStats().cachedTexts, withText - 1);
}

TEST_F(HeadlessRender, ACountThatComesRoundAgainIsRasterisedOnce) {
    // A percentage counting 0 to 100 a frame a number, three times over, beside a caption.
    SdlRenderer& drawer = screen.Drawer();
    const auto before = drawer.GetStats().rasterised;
    // A number comes back 101 renders after its last use, so its picture must outlast 100 renders
    // without it. A lower EVICT_AFTER_RENDERS would break this test, as each round would rasterise
    // the numbers again.
    for (int frame = 0; frame < 3 * 101; ++frame) {
        DrawList list;
        list.AddText(Label(std::to_string(frame % 101) + "%", {10, 10}, 24, {1, 1, 1, 1}));
        list.AddText(Label("Score", {10, 50}, 24, {1, 1, 1, 1}));
        screen.Draw(list, {0, 0, 0, 1});
    }
    EXPECT_EQ(drawer.GetStats().rasterised - before, 102u); // each number once, and the caption
}

TEST_F(HeadlessRender, ScreenshotsReadBackAsDrawn) {
    const std::filesystem::path dir = std::filesystem::path(TWINSAY_TEST_TMP) / "headless-render";
    std::filesystem::create_directories(dir);
    DrawList list;
    list.AddShape(Shape(ShapeKind::Rectangle, {0, 0, 100, 300}, {1, 0, 0, 1}));
    // The second name checks an upper-case extension. JPEG is lossy, so the colour checks below
    // use limits, not exact values.
    for (const char* name : {"shot.png", "shot.JPEG"}) {
        const std::string path = (dir / name).string();
        std::string error;
        // SaveScreenshot draws the list itself, with no Draw call before it. The right half has no
        // shape, so its blue is the clear colour.
        ASSERT_TRUE(screen.SaveScreenshot(path, list, {0, 0, 1, 1}, error)) << error;
        SDL_Surface* image = IMG_Load(path.c_str());
        ASSERT_NE(image, nullptr) << IMG_GetError();
        EXPECT_EQ(image->w, 200);
        EXPECT_EQ(image->h, 300);
        // A loaded JPEG has no alpha and may use three bytes a pixel, so the picture is converted
        // before the lambda steps through it by four.
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_ARGB8888, 0);
        auto pixel = [&](int x, int y) {
            return static_cast<const std::uint32_t*>(argb->pixels)[y * argb->pitch / 4 + x];
        };
        // Both samples are 50 pixels away from the border at x = 100, where JPEG can blend the two
        // colours.
        const Rgb left = Split(pixel(50, 150)), right = Split(pixel(150, 150));
        EXPECT_GT(left.r, 240);
        EXPECT_LT(left.b, 15);
        EXPECT_GT(right.b, 240);
        EXPECT_LT(right.r, 15);
        SDL_FreeSurface(argb);
        SDL_FreeSurface(image);
    }
    std::string error;
    // The missing folder is not created; the failure comes back as false together with a message.
    EXPECT_FALSE(
        screen.SaveScreenshot((dir / "missing-folder" / "x.png").string(), list, {0, 0, 0, 1}, error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace tw
