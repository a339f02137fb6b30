// The headless screen's triangle filler: which pixels it covers, how it blends, and that
// meshes show no seams.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "backends/raster/ShapeTessellator.h"
#include "backends/raster/SoftwareRasterizer.h"

namespace tw {
namespace {

constexpr std::uint32_t BLACK = 0xFF000000u;

struct Canvas {
    int w, h;
    std::vector<std::uint32_t> px;
    SoftwareRasterizer r;
    Canvas(int w, int h) : w(w), h(h), px(static_cast<std::size_t>(w * h), BLACK) {
        r.SetTarget({px.data(), w, h, w});
    }
    std::uint32_t At(int x, int y) const { return px[static_cast<std::size_t>(y * w + x)]; }
    int Count(std::uint32_t value) const {
        int n = 0;
        for (auto p : px)
            n += p == value;
        return n;
    }
};

ShapeVertex V(float x, float y, Rgba8 c) {
    return {{x, y}, c};
}

TEST(SoftwareRasterizer, CoversPixelsWhoseCentresAreInside) {
    Canvas c(8, 8);
    const Rgba8 white{255, 255, 255, 255};
    // The square 2..6 on both axes, as two triangles: exactly 16 pixels.
    c.r.Triangle(V(2, 2, white), V(6, 2, white), V(6, 6, white));
    c.r.Triangle(V(2, 2, white), V(6, 6, white), V(2, 6, white));
    EXPECT_EQ(c.Count(0xFFFFFFFFu), 16);
    EXPECT_EQ(c.At(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(c.At(5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(c.At(6, 5), BLACK);
    EXPECT_EQ(c.At(1, 2), BLACK);
}

TEST(SoftwareRasterizer, SharedEdgesAreBlendedOnce) {
    // A translucent fan around a centre: any pixel covered twice would come out brighter.
    Canvas c(64, 64);
    const Rgba8 half{255, 255, 255, 128};
    const int n = 37;
    for (int i = 0; i < n; ++i) {
        const float a0 = 6.2831853f * i / n, a1 = 6.2831853f * (i + 1) / n;
        c.r.Triangle(V(31.3f, 32.7f, half), V(31.3f + 25 * std::cos(a0), 32.7f + 25 * std::sin(a0), half),
                     V(31.3f + 25 * std::cos(a1), 32.7f + 25 * std::sin(a1), half));
    }
    for (auto p : c.px)
        EXPECT_TRUE(p == BLACK || p == 0xFF808080u) << std::hex << p;
    EXPECT_GT(c.Count(0xFF808080u), 1800); // about π · 25²
}

TEST(SoftwareRasterizer, InterpolatesVertexColours) {
    Canvas c(100, 100);
    const Rgba8 red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    c.r.Triangle(V(0, 0, red), V(100, 0, red), V(100, 100, blue));
    c.r.Triangle(V(0, 0, red), V(100, 100, blue), V(0, 100, blue));
    const std::uint32_t top = c.At(50, 0);
    EXPECT_GE(static_cast<int>((top >> 16) & 0xFF), 252);
    EXPECT_LE(static_cast<int>(top & 0xFF), 3);
    const std::uint32_t middle = c.At(50, 50);
    EXPECT_NEAR(static_cast<int>((middle >> 16) & 0xFF), 127, 2);
    EXPECT_NEAR(static_cast<int>(middle & 0xFF), 127, 2);
    const std::uint32_t bottom = c.At(50, 99);
    EXPECT_LE(static_cast<int>((bottom >> 16) & 0xFF), 3);
    EXPECT_GE(static_cast<int>(bottom & 0xFF), 252);
}

TEST(SoftwareRasterizer, StaysInsideTheClipAndTheTarget) {
    Canvas c(20, 20);
    const Rgba8 white{255, 255, 255, 255};
    c.r.SetClip({5, 5, 10, 10});
    // Far larger than the target, partly off it.
    c.r.Triangle(V(-100, -100, white), V(300, -100, white), V(-100, 300, white));
    EXPECT_EQ(c.Count(0xFFFFFFFFu), 25);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(c.At(x, y) == 0xFFFFFFFFu, x >= 5 && x < 10 && y >= 5 && y < 10) << x << "," << y;
}

TEST(SoftwareRasterizer, MasksAreTintedAndBlended) {
    Canvas c(4, 1);
    const std::uint8_t coverage[4] = {0, 255, 128, 255};
    c.r.Mask(coverage, 4, 1, 0, 0, {0, 255, 0, 255});
    EXPECT_EQ(c.At(0, 0), BLACK);
    EXPECT_EQ(c.At(1, 0), 0xFF00FF00u);
    EXPECT_EQ(c.At(2, 0), 0xFF008000u);
    // Half the tint's alpha halves the coverage.
    Canvas d(4, 1);
    d.r.Mask(coverage, 4, 1, 2, 0, {0, 255, 0, 128}); // placed so that only two pixels land
    EXPECT_EQ(d.At(0, 0), BLACK);
    EXPECT_EQ(d.At(1, 0), BLACK);
    EXPECT_EQ(d.At(2, 0), BLACK);
    EXPECT_EQ(d.At(3, 0), 0xFF008000u);
}

// The row fills, the row copies and the vector loops against the plain loop that steps every
// pixel: the same pictures, pixel for pixel, over a background that is not blank.
struct FastAndPlain {
    int w, h;
    std::vector<std::uint32_t> fast, plain;
    SoftwareRasterizer f, p;
    FastAndPlain(int w, int h, std::uint32_t seed) : w(w), h(h), fast(static_cast<std::size_t>(w * h)) {
        std::mt19937 rng(seed);
        for (auto& px : fast)
            px = static_cast<std::uint32_t>(rng());
        plain = fast;
        f.SetTarget({fast.data(), w, h, w});
        p.SetTarget({plain.data(), w, h, w});
        p.SetPixelByPixel(true);
    }
    void Clip(SoftwareRasterizer::ClipRect c) {
        f.SetClip(c);
        p.SetClip(c);
    }
    void Shape(const DrawShape& shape) {
        ShapeTessellator t;
        t.Add(shape);
        f.Draw(t.Vertices(), t.Indices());
        p.Draw(t.Vertices(), t.Indices());
    }
    int Differing() const {
        int n = 0;
        for (std::size_t i = 0; i < fast.size(); ++i)
            n += fast[i] != plain[i];
        return n;
    }
};

DrawShape Gradient(ShapeKind kind, Rect r, Color a, Color b, bool vertical) {
    DrawShape s;
    s.kind = kind;
    s.rect = r;
    s.radius = 12;
    s.thickness = 9;
    s.hasVertexColors = true;
    // Top-left, top-right, bottom-right, bottom-left.
    s.vertexColors[0] = a;
    s.vertexColors[1] = vertical ? a : b;
    s.vertexColors[2] = b;
    s.vertexColors[3] = vertical ? b : a;
    return s;
}

TEST(SoftwareRasterizer, FastLoopsDrawWhatThePlainLoopDraws) {
    const Color violet{0.45f, 0.27f, 0.86f, 1.f}, pink{0.94f, 0.36f, 0.56f, 1.f};
    const Color clearViolet{0.45f, 0.27f, 0.86f, 0.3f}, clearPink{0.94f, 0.36f, 0.56f, 0.8f};
    struct Case {
        const char* what;
        DrawShape shape;
        float rotation;
        SoftwareRasterizer::ClipRect clip;
    };
    const SoftwareRasterizer::ClipRect all{0, 0, 1 << 20, 1 << 20};
    const Case cases[] = {
        {"full-screen vertical gradient",
         Gradient(ShapeKind::Rectangle, {0, 0, 203, 157}, violet, pink, true), 0, all},
        {"full-screen horizontal gradient",
         Gradient(ShapeKind::Rectangle, {0, 0, 203, 157}, violet, pink, false), 0, all},
        {"vertical gradient at a fraction of a pixel",
         Gradient(ShapeKind::Rectangle, {10.3f, 7.6f, 150.2f, 99.9f}, violet, pink, true), 0, all},
        {"horizontal gradient at a fraction of a pixel",
         Gradient(ShapeKind::Rectangle, {10.3f, 7.6f, 150.2f, 99.9f}, violet, pink, false), 0, all},
        {"translucent vertical gradient",
         Gradient(ShapeKind::Rectangle, {-20, 5, 250, 140}, clearViolet, clearPink, true), 0, all},
        {"translucent horizontal gradient",
         Gradient(ShapeKind::Rectangle, {-20, 5, 250, 140}, clearViolet, clearPink, false), 0, all},
        {"tall horizontal gradient", Gradient(ShapeKind::Rectangle, {3, 0, 60.5f, 157}, violet, pink, false),
         0, all},
        {"vertical gradient fading in",
         Gradient(ShapeKind::Rectangle, {4, 3, 190, 150}, {1, 1, 1, 0}, pink, true), 0, all},
        {"rounded rectangle",
         Gradient(ShapeKind::RoundedRectangle, {20.5f, 30, 160, 90}, violet, pink, false), 0, all},
        {"turned gradient", Gradient(ShapeKind::Rectangle, {30, 20, 140, 110}, violet, pink, true), 17, all},
        {"ring", Gradient(ShapeKind::Ring, {40, 10, 120, 120}, violet, clearPink, false), 0, all},
        {"circle, clipped",
         Gradient(ShapeKind::Circle, {30, 10, 130, 130}, clearViolet, pink, true),
         0,
         {40, 25, 150, 101}},
        {"horizontal gradient, clipped on the left",
         Gradient(ShapeKind::Rectangle, {0, 0, 203, 157}, violet, pink, false),
         0,
         {37, 0, 203, 157}},
    };
    std::uint32_t seed = 1;
    for (const Case& c : cases) {
        FastAndPlain canvas(203, 157, seed++);
        canvas.Clip(c.clip);
        DrawShape shape = c.shape;
        shape.rotation = c.rotation;
        canvas.Shape(shape);
        EXPECT_EQ(canvas.Differing(), 0) << c.what;
    }
    // A horizontal gradient split along the other diagonal, so that rows grow to the right.
    for (const float width : {40.f, 180.f}) {
        FastAndPlain canvas(203, 157, seed++);
        const Rgba8 left{200, 30, 90, 255}, right{20, 180, 250, 255};
        const ShapeVertex tl{{5, 2}, left}, tr{{5 + width, 2}, right}, br{{5 + width, 150}, right},
            bl{{5, 150}, left};
        for (SoftwareRasterizer* r : {&canvas.f, &canvas.p}) {
            r->Triangle(tl, br, bl);
            r->Triangle(tl, tr, br);
        }
        EXPECT_EQ(canvas.Differing(), 0) << "split the other way, " << width << " wide";
    }
    // Any triangles, colours and clips.
    std::mt19937 rng(7);
    auto coordinate = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto byte = [&] { return static_cast<std::uint8_t>(rng() & 0xFF); };
    for (int round = 0; round < 300; ++round) {
        FastAndPlain canvas(97, 61, seed++);
        if (round % 3 == 0)
            canvas.Clip({static_cast<int>(rng() % 50), static_cast<int>(rng() % 30),
                         static_cast<int>(rng() % 97), static_cast<int>(rng() % 61)});
        for (int t = 0; t < 6; ++t) {
            ShapeVertex v[3];
            const bool opaque = rng() % 2 == 0;
            for (ShapeVertex& x : v)
                x = {{coordinate(-30, 130), coordinate(-30, 90)},
                     {byte(), byte(), byte(), opaque ? std::uint8_t{255} : byte()}};
            canvas.f.Triangle(v[0], v[1], v[2]);
            canvas.p.Triangle(v[0], v[1], v[2]);
        }
        ASSERT_EQ(canvas.Differing(), 0) << "round " << round;
    }
}

TEST(SoftwareRasterizer, TrianglesFilledTogetherDrawWhatThePlainLoopDraws) {
    // Draw walks two triangles that are one colour along each row together, and fills or
    // blends a row in one go where their spans meet and agree. Overlapping rectangles with
    // vertical gradients (split on either diagonal, at whole and fractional pixels, opaque and
    // translucent) and one-colour triangles, all in one call: every pixel must still end up as
    // drawing the triangles one after the other leaves it.
    std::mt19937 rng(11);
    auto coordinate = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto byte = [&] { return static_cast<std::uint8_t>(rng() & 0xFF); };
    for (int round = 0; round < 200; ++round) {
        FastAndPlain canvas(97, 61, static_cast<std::uint32_t>(round));
        if (round % 4 == 0)
            canvas.Clip({static_cast<int>(rng() % 40), static_cast<int>(rng() % 20),
                         static_cast<int>(40 + rng() % 60), static_cast<int>(20 + rng() % 45)});
        std::vector<ShapeVertex> v;
        std::vector<int> indices;
        for (int shape = 0; shape < 5; ++shape) {
            const int base = static_cast<int>(v.size());
            const Rgba8 top{byte(), byte(), byte(), rng() % 3 ? std::uint8_t{255} : byte()};
            const Rgba8 bottom =
                rng() % 3 == 0 ? top : Rgba8{byte(), byte(), byte(), rng() % 5 ? std::uint8_t{255} : byte()};
            if (rng() % 4 == 0) {
                for (int k = 0; k < 3; ++k) {
                    v.push_back({{coordinate(-20, 117), coordinate(-20, 81)}, top});
                    indices.push_back(base + k);
                }
                continue;
            }
            float x0 = coordinate(-20, 90), y0 = coordinate(-20, 55);
            float x1 = x0 + coordinate(1, 80), y1 = y0 + coordinate(1, 60);
            if (rng() % 2) {
                x0 = std::round(x0) + 0.5f, y0 = std::round(y0) + 0.5f;
                x1 = std::round(x1) + 0.5f, y1 = std::round(y1) + 0.5f;
            }
            v.push_back({{x0, y0}, top});
            v.push_back({{x1, y0}, top});
            v.push_back({{x1, y1}, bottom});
            v.push_back({{x0, y1}, bottom});
            if (rng() % 2)
                indices.insert(indices.end(), {base, base + 1, base + 3, base + 3, base + 1, base + 2});
            else
                indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        canvas.f.Draw(v, indices);
        canvas.p.Draw(v, indices);
        ASSERT_EQ(canvas.Differing(), 0) << "round " << round;
    }
}

TEST(SoftwareRasterizer, FastMasksDrawWhatThePlainLoopDraws) {
    std::mt19937 rng(3);
    for (const Rgba8 tint : {Rgba8{255, 255, 255, 255}, Rgba8{30, 200, 90, 255}, Rgba8{250, 20, 120, 140}}) {
        FastAndPlain canvas(90, 40, rng());
        // Empty runs, full runs and everything between, placed partly off the target.
        std::vector<std::uint8_t> coverage(70 * 30);
        for (std::size_t i = 0; i < coverage.size(); ++i) {
            const std::uint32_t r = rng();
            coverage[i] = (i / 23) % 3 == 0 ? 0 : (i / 23) % 3 == 1 ? 255 : static_cast<std::uint8_t>(r);
        }
        canvas.f.Mask(coverage.data(), 70, 30, 35, -5, tint);
        canvas.p.Mask(coverage.data(), 70, 30, 35, -5, tint);
        canvas.f.Mask(coverage.data(), 70, 30, -3, 12, tint);
        canvas.p.Mask(coverage.data(), 70, 30, -3, 12, tint);
        EXPECT_EQ(canvas.Differing(), 0);
    }
}

} // namespace
} // namespace tw
