// The headless screen's triangle filler: which pixels it covers, how it blends, and that
// meshes show no seams.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

} // namespace
} // namespace tw
