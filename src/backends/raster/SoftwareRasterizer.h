#pragma once

#include <cstdint>
#include <vector>

#include "backends/raster/ShapeTessellator.h"

namespace tw {

// Fills triangles with interpolated vertex colours, blended over a 32-bit ARGB picture in
// memory. It draws the headless screen: SDL's software renderer blends every triangle through
// a temporary surface of its bounding box, which costs milliseconds for one full-screen
// gradient; this does the same work in a fraction of that.
//
// Coverage follows the usual top-left rule: a pixel belongs to a triangle when its centre is
// inside, or on a left or top edge. Triangles that share an edge therefore never both cover a
// pixel on it, and translucent meshes show no seams.
//
// Colours step along each row in 16.16 fixed point from the row's first pixel. A triangle whose
// colour does not change along its rows (a vertical gradient: every step 0) fills each row with
// one colour; an opaque one that does not change down its columns (a horizontal gradient)
// copies a row from the one above when both start at the same pixel; the other loops go four
// pixels at a time with SSE2, where there is SSE2. All of them give exactly the pixels of the
// plain loop that steps every pixel, which SetPixelByPixel(true) uses instead.
class SoftwareRasterizer {
public:
    struct Target {
        std::uint32_t* pixels = nullptr; // 0xAARRGGBB
        int width = 0;
        int height = 0;
        int pitchPixels = 0; // pixels from one row to the next
    };
    struct ClipRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // half-open: x0 <= x < x1
    };
    // Pixels drawn since the last ResetCounts: of opaque shapes and clears (stored as they
    // are), of translucent shapes and the fringes of edges (blended over what was there), and
    // under texts (the whole rectangle of each mask drawn).
    struct Counts {
        std::uint64_t stored = 0;
        std::uint64_t blended = 0;
        std::uint64_t masked = 0;
    };

    void SetTarget(const Target& target);
    // Nothing outside the rectangle is touched; it is cut to the target.
    void SetClip(const ClipRect& clip);
    void ResetClip();

    void Draw(const std::vector<ShapeVertex>& vertices, const std::vector<int>& indices);
    // Tints a coverage mask (one byte per pixel, rows of `width`) with `color` and blends it
    // with its top-left corner at (x, y): how texts are drawn.
    void Mask(const std::uint8_t* coverage, int width, int height, int x, int y, Rgba8 color);
    // Fills the whole target (the clip does not apply) with an opaque colour.
    void Clear(Rgba8 color);
    void Triangle(const ShapeVertex& a, const ShapeVertex& b, const ShapeVertex& c);

    const Counts& GetCounts() const { return counts; }
    void ResetCounts() { counts = {}; }

    // Every pixel stepped by the plain loop, no row fills, no vector code: the same pixels,
    // slower. For comparing the two.
    void SetPixelByPixel(bool on) { pixelByPixel = on; }

private:
    struct Setup;
    // False when the triangle draws nothing (outside the clip, no area, all transparent).
    bool Prepare(const ShapeVertex& a, const ShapeVertex& b, const ShapeVertex& c, Setup& t) const;
    void Rows(Setup& t);
    // Each row one colour: rows that can be filled or blended together with another's.
    bool RowFilled(Setup& t) const;
    void RowsTogether(Setup& first, Setup& second);

    Target target;
    ClipRect clip;
    Counts counts;
    bool pixelByPixel = false;
};

} // namespace tw
