#pragma once

#include <cstdint>
#include <vector>

#include "engine/system/Math.h"
#include "engine/ui/DrawList.h"

namespace tw {

struct Rgba8 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

struct ShapeVertex {
    Vec2 position; // screen pixels
    Rgba8 color;
};

// Turns the draw list's shapes into triangles. Curves get as many segments as keep them within
// a fifth of a pixel of the true outline, and every outline gets a one-pixel fringe that fades
// to transparent, so edges come out anti-aliased on any renderer that can blend vertex colours
// (SDL's software renderer included). Shapes accumulate until Clear, so consecutive shapes go
// to the renderer in one call; the buffers are kept, so steady state allocates nothing.
class ShapeTessellator {
public:
    void Add(const DrawShape& shape);
    void Clear();
    bool Empty() const { return indices.empty(); }

    const std::vector<ShapeVertex>& Vertices() const { return vertices; }
    const std::vector<int>& Indices() const { return indices; }

    // Segments for an arc of `sweepRadians` on radius `radius` pixels.
    static int SegmentsFor(float radius, float sweepRadians);

private:
    // Fan: triangles from the first point (any outline that the first point sees whole).
    // Sweep: top-to-bottom slabs of a convex outline; each triangle spans few rows, which a
    // scanline rasteriser fills far faster than a fan's long slivers.
    enum class Fill { Fan, Sweep, None };

    // Emits an outline with its fringe; the region must lie on the right of the direction of
    // travel (clockwise on screen). Returns the index of the first inner vertex; inner vertex
    // i is at that index + 2 i.
    int EmitLoop(const std::vector<Vec2>& points, Fill fill);
    void SweepConvex(int base, int n);
    Rgba8 ColorAt(Vec2 p) const;

    void OutlineRectangle(const Rect& r, float radius);
    // `segments` 0 picks a count for the ellipse's size.
    int OutlineEllipse(const Rect& r, float startAngle, float sweep, bool closed, std::vector<Vec2>& out,
                       int segments = 0);
    void CutRadially(Vec2 centre, float sweep);

    void AddFilled(const DrawShape& shape);
    void AddRing(const DrawShape& shape);

    std::vector<ShapeVertex> vertices;
    std::vector<int> indices;

    // Scratch, reused from shape to shape.
    std::vector<Vec2> outline;
    std::vector<Vec2> inner;
    std::vector<Vec2> cut;
    std::vector<Vec2> normals;

    const DrawShape* current = nullptr;
};

} // namespace tw
