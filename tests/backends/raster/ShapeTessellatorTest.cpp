// Triangles of the draw list's shapes: their covered area is the shape's, vertex colours and
// rotation land where they should, and nothing is produced for what cannot be seen.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "backends/raster/ShapeTessellator.h"

namespace tw {
namespace {

constexpr float PI = std::numbers::pi_v<float>;

// The covered area: each triangle's area times its mean alpha (alpha varies linearly across a
// triangle). The fringe fades from full to nothing across one pixel centred on the outline,
// so it adds what the half-pixel inset of the solid part takes away.
float CoveredArea(const ShapeTessellator& t) {
    double total = 0.0;
    const auto& v = t.Vertices();
    const auto& idx = t.Indices();
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        const ShapeVertex& a = v[static_cast<std::size_t>(idx[i])];
        const ShapeVertex& b = v[static_cast<std::size_t>(idx[i + 1])];
        const ShapeVertex& c = v[static_cast<std::size_t>(idx[i + 2])];
        const double area = std::abs((b.position.x - a.position.x) * (c.position.y - a.position.y) -
                                     (c.position.x - a.position.x) * (b.position.y - a.position.y)) *
                            0.5;
        total += area * (a.color.a + b.color.a + c.color.a) / (3.0 * 255.0);
    }
    return static_cast<float>(total);
}

DrawShape Shape(ShapeKind kind, Rect r) {
    DrawShape s;
    s.kind = kind;
    s.rect = r;
    s.color = {1.f, 0.f, 0.f, 1.f};
    return s;
}

struct AreaCase {
    const char* name;
    DrawShape shape;
    float expected;
};

TEST(ShapeTessellator, CoversTheAreaOfEachShape) {
    DrawShape rounded = Shape(ShapeKind::RoundedRectangle, {10, 20, 200, 100});
    rounded.radius = 30;
    DrawShape ring = Shape(ShapeKind::Ring, {0, 0, 200, 200});
    ring.thickness = 20;
    DrawShape halfRing = ring;
    halfRing.fillAmount = 0.5f;
    DrawShape quarterCircle = Shape(ShapeKind::Circle, {0, 0, 200, 200});
    quarterCircle.fillAmount = 0.25f;
    DrawShape ellipse = Shape(ShapeKind::Circle, {5, 5, 300, 100});
    DrawShape turned = Shape(ShapeKind::Rectangle, {100, 100, 80, 40});
    turned.rotation = 33.f;
    DrawShape pieRect = Shape(ShapeKind::Rectangle, {0, 0, 100, 100});
    pieRect.fillAmount = 0.375f; // to the bottom-right corner's diagonal and beyond
    const AreaCase cases[] = {
        {"rectangle", Shape(ShapeKind::Rectangle, {3, 4, 100, 50}), 5000.f},
        {"rounded rectangle", rounded, 200.f * 100.f - (4.f - PI) * 30.f * 30.f},
        {"circle", Shape(ShapeKind::Circle, {0, 0, 200, 200}), PI * 100.f * 100.f},
        {"ellipse", ellipse, PI * 150.f * 50.f},
        {"ring", ring, PI * (100.f * 100.f - 80.f * 80.f)},
        {"half ring", halfRing, PI * (100.f * 100.f - 80.f * 80.f) * 0.5f},
        {"quarter circle", quarterCircle, PI * 100.f * 100.f * 0.25f},
        {"turned rectangle", turned, 3200.f},
        // From the top edge's middle clockwise to 135°, which points at the bottom-right
        // corner: three triangles of 1250 each.
        {"radial part of a rectangle", pieRect, 3750.f},
    };
    for (const auto& c : cases) {
        ShapeTessellator t;
        t.Add(c.shape);
        // Within a small share: the curves are chords within a fifth of a pixel.
        EXPECT_NEAR(CoveredArea(t), c.expected, c.expected * 0.01f + 2.f) << c.name;
    }
}

TEST(ShapeTessellator, IndicesStayInsideTheirShape) {
    // Two shapes in one batch: the second's triangles use only its own vertices.
    DrawShape arc = Shape(ShapeKind::Ring, {0, 0, 300, 300});
    arc.thickness = 12;
    arc.fillAmount = 0.42f;
    DrawShape box = Shape(ShapeKind::RoundedRectangle, {400, 400, 50, 30});
    box.radius = 8;
    box.color = {0, 0, 1, 1};
    ShapeTessellator t;
    t.Add(arc);
    const int firstShapeVertices = static_cast<int>(t.Vertices().size());
    const std::size_t firstShapeIndices = t.Indices().size();
    t.Add(box);
    for (std::size_t i = 0; i < firstShapeIndices; ++i)
        EXPECT_LT(t.Indices()[i], firstShapeVertices);
    for (std::size_t i = firstShapeIndices; i < t.Indices().size(); ++i)
        EXPECT_GE(t.Indices()[i], firstShapeVertices);
    for (const ShapeVertex& v : t.Vertices()) {
        EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
    }
}

TEST(ShapeTessellator, VertexColoursFollowTheCorners) {
    DrawShape s = Shape(ShapeKind::Rectangle, {0, 0, 100, 200});
    s.hasVertexColors = true;
    s.vertexColors[0] = s.vertexColors[1] = {1, 0, 0, 1}; // top red
    s.vertexColors[2] = s.vertexColors[3] = {0, 0, 1, 1}; // bottom blue
    s.color = {1, 1, 1, 0.5f};                            // alpha still multiplies
    ShapeTessellator t;
    t.Add(s);
    bool sawTop = false, sawBottom = false;
    for (const ShapeVertex& v : t.Vertices()) {
        if (v.color.a == 0) continue; // fringe
        EXPECT_EQ(v.color.a, 128);
        if (v.position.y < 1.f) {
            sawTop = true;
            EXPECT_EQ(v.color.r, 255);
            EXPECT_EQ(v.color.b, 0);
        }
        if (v.position.y > 199.f) {
            sawBottom = true;
            EXPECT_EQ(v.color.r, 0);
            EXPECT_EQ(v.color.b, 255);
        }
    }
    EXPECT_TRUE(sawTop && sawBottom);
}

TEST(ShapeTessellator, TurnsCounterClockwiseAboutTheCentre) {
    // A thin bar to the right of the centre, turned by 90°, points up on the screen.
    DrawShape s = Shape(ShapeKind::Rectangle, {0, 90, 200, 20});
    s.rotation = 90.f;
    ShapeTessellator t;
    t.Add(s);
    float minY = 1e9f, maxY = -1e9f, minX = 1e9f, maxX = -1e9f;
    for (const ShapeVertex& v : t.Vertices()) {
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
    }
    EXPECT_NEAR(minY, 0.f, 1.f);
    EXPECT_NEAR(maxY, 200.f, 1.f);
    EXPECT_NEAR(minX, 90.f, 1.f);
    EXPECT_NEAR(maxX, 110.f, 1.f);
}

TEST(ShapeTessellator, ProducesNothingForInvisibleOrDegenerateShapes) {
    DrawShape transparent = Shape(ShapeKind::Circle, {0, 0, 10, 10});
    transparent.color.a = 0.f;
    DrawShape empty = Shape(ShapeKind::Rectangle, {0, 0, 0, 10});
    DrawShape unfilled = Shape(ShapeKind::Ring, {0, 0, 10, 10});
    unfilled.fillAmount = 0.f;
    DrawShape noThickness = Shape(ShapeKind::Ring, {0, 0, 10, 10});
    noThickness.thickness = 0.f;
    DrawShape notANumber = Shape(ShapeKind::Rectangle, {std::nanf(""), 0, 10, 10});
    for (const DrawShape& s : {transparent, empty, unfilled, noThickness, notANumber}) {
        ShapeTessellator t;
        t.Add(s);
        EXPECT_TRUE(t.Empty());
    }
}

TEST(ShapeTessellator, CurvesGetMoreSegmentsWhenLarger) {
    EXPECT_LT(ShapeTessellator::SegmentsFor(5.f, 2.f * PI), ShapeTessellator::SegmentsFor(500.f, 2.f * PI));
    // Within a fifth of a pixel: the chord's distance from the arc.
    for (float r : {3.f, 40.f, 400.f, 2000.f}) {
        const int n = ShapeTessellator::SegmentsFor(r, 2.f * PI);
        const float sagitta = r * (1.f - std::cos(PI / static_cast<float>(n)));
        EXPECT_LE(sagitta, 0.21f) << r;
    }
}

} // namespace
} // namespace tw
