#include "backends/raster/SoftwareRasterizer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tw {

namespace {

// Blends a colour of alpha a (0..255) over an opaque-or-not ARGB pixel. Red and blue, then
// alpha and green, are worked on in pairs within one 32-bit word.
inline std::uint32_t BlendPixel(std::uint32_t dst, std::uint32_t srcRB, std::uint32_t srcAG,
                                std::uint32_t a) {
    const std::uint32_t ia = 255 - a;
    std::uint32_t rb = (dst & 0x00FF00FFu) * ia + srcRB * a + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((dst >> 8) & 0x00FF00FFu) * ia + srcAG * a + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// Source pairs for BlendPixel: the source's own alpha is 255 (the result's alpha becomes
// a + dst.a (1 - a)).
inline std::uint32_t PairRB(std::uint32_t r, std::uint32_t b) {
    return (r << 16) | b;
}
inline std::uint32_t PairAG(std::uint32_t g) {
    return (255u << 16) | g;
}

// One colour of alpha a over a run of pixels: the commonest case (translucent panels).
void BlendSpan(std::uint32_t* px, int count, std::uint8_t r, std::uint8_t g, std::uint8_t b,
               std::uint32_t a) {
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time in 16-bit lanes: dst * (255 - a) + src * a + 128, then / 255.
    const auto sa = static_cast<short>(a);
    const __m128i src = _mm_setr_epi16(static_cast<short>(b * sa + 128), static_cast<short>(g * sa + 128),
                                       static_cast<short>(r * sa + 128), static_cast<short>(255 * sa + 128),
                                       static_cast<short>(b * sa + 128), static_cast<short>(g * sa + 128),
                                       static_cast<short>(r * sa + 128), static_cast<short>(255 * sa + 128));
    const __m128i ia = _mm_set1_epi16(static_cast<short>(255 - a));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i));
        __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), ia), src);
        __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), ia), src);
        lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(px + i), _mm_packus_epi16(lo, hi));
    }
#endif
    const std::uint32_t rb = (std::uint32_t{r} << 16) | b, ag = (255u << 16) | g;
    for (; i < count; ++i)
        px[i] = BlendPixel(px[i], rb, ag, a);
}

inline bool Above(Vec2 a, Vec2 b) {
    return a.y < b.y || (a.y == b.y && a.x < b.x);
}

// An edge from p to q (p above q): x at a row's centre. The slope is worked out once from the
// endpoints in the same order, so two triangles sharing the edge agree exactly on every row.
struct Edge {
    Vec2 p;
    float slope = 0.f;
    Edge(Vec2 from, Vec2 to) : p(from), slope(to.y != from.y ? (to.x - from.x) / (to.y - from.y) : 0.f) {}
    float X(float y) const { return p.x + (y - p.y) * slope; }
};

} // namespace

void SoftwareRasterizer::SetTarget(const Target& t) {
    target = t;
    ResetClip();
}

void SoftwareRasterizer::ResetClip() {
    clip = {0, 0, target.width, target.height};
}

void SoftwareRasterizer::SetClip(const ClipRect& c) {
    clip.x0 = std::clamp(c.x0, 0, target.width);
    clip.y0 = std::clamp(c.y0, 0, target.height);
    clip.x1 = std::clamp(c.x1, clip.x0, target.width);
    clip.y1 = std::clamp(c.y1, clip.y0, target.height);
}

void SoftwareRasterizer::Clear(Rgba8 color) {
    if (!target.pixels) return;
    const std::uint32_t value =
        0xFF000000u | (std::uint32_t{color.r} << 16) | (std::uint32_t{color.g} << 8) | color.b;
    for (int y = 0; y < target.height; ++y) {
        std::uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitchPixels;
        std::fill(row, row + target.width, value);
    }
    counts.stored += static_cast<std::uint64_t>(target.width) * static_cast<std::uint64_t>(target.height);
}

void SoftwareRasterizer::Mask(const std::uint8_t* coverage, int width, int height, int x, int y,
                              Rgba8 color) {
    if (!target.pixels || !coverage || color.a == 0) return;
    const int x0 = std::max(clip.x0, x), x1 = std::min(clip.x1, x + width);
    const int y0 = std::max(clip.y0, y), y1 = std::min(clip.y1, y + height);
    if (x0 >= x1 || y0 >= y1) return;
    counts.masked += static_cast<std::uint64_t>(x1 - x0) * static_cast<std::uint64_t>(y1 - y0);
    // The blend's alpha for each coverage value.
    std::uint8_t alpha[256];
    for (int c = 0; c < 256; ++c)
        alpha[c] = static_cast<std::uint8_t>((c * color.a + 127) / 255);
    const std::uint32_t solid =
        0xFF000000u | (std::uint32_t{color.r} << 16) | (std::uint32_t{color.g} << 8) | color.b;
    const std::uint32_t rb = (std::uint32_t{color.r} << 16) | color.b, ag = (255u << 16) | color.g;
    for (int row = y0; row < y1; ++row) {
        const std::uint8_t* cov = coverage + static_cast<std::ptrdiff_t>(row - y) * width + (x0 - x);
        std::uint32_t* px = target.pixels + static_cast<std::ptrdiff_t>(row) * target.pitchPixels + x0;
        for (int i = 0; i < x1 - x0; ++i) {
            const std::uint32_t a = alpha[cov[i]];
            if (a == 0) continue;
            px[i] = a == 255 ? solid : BlendPixel(px[i], rb, ag, a);
        }
    }
}

void SoftwareRasterizer::Draw(const std::vector<ShapeVertex>& vertices, const std::vector<int>& indices) {
    const std::size_t n = vertices.size();
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const auto i0 = static_cast<std::size_t>(indices[i]), i1 = static_cast<std::size_t>(indices[i + 1]),
                   i2 = static_cast<std::size_t>(indices[i + 2]);
        if (i0 >= n || i1 >= n || i2 >= n) continue;
        Triangle(vertices[i0], vertices[i1], vertices[i2]);
    }
}

void SoftwareRasterizer::Triangle(const ShapeVertex& va, const ShapeVertex& vb, const ShapeVertex& vc) {
    if (!target.pixels || clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return;
    const ShapeVertex* v[3] = {&va, &vb, &vc};
    if (v[0]->color.a == 0 && v[1]->color.a == 0 && v[2]->color.a == 0) return;
    for (const ShapeVertex* p : v)
        if (!std::isfinite(p->position.x) || !std::isfinite(p->position.y)) return;
    // Top to bottom.
    if (Above(v[1]->position, v[0]->position)) std::swap(v[0], v[1]);
    if (Above(v[2]->position, v[1]->position)) std::swap(v[1], v[2]);
    if (Above(v[1]->position, v[0]->position)) std::swap(v[0], v[1]);
    const Vec2 a = v[0]->position, b = v[1]->position, c = v[2]->position;

    const float det = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (std::abs(det) < 1e-6f) return; // no area

    // Rows whose centre lies in [a.y, c.y).
    const int yStart = std::max(clip.y0, static_cast<int>(std::ceil(a.y - 0.5f)));
    const int yEnd = std::min(clip.y1, static_cast<int>(std::ceil(c.y - 0.5f)));
    if (yStart >= yEnd) return;

    // Colours are affine over the triangle: value(x, y) = base + gx * x + gy * y.
    const Rgba8 col[3] = {v[0]->color, v[1]->color, v[2]->color};
    auto channel = [&](int i, int k) -> float {
        const Rgba8& c8 = col[i];
        return static_cast<float>(k == 0 ? c8.r : k == 1 ? c8.g : k == 2 ? c8.b : c8.a);
    };
    auto same = [](Rgba8 x, Rgba8 y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; };
    const bool uniform = same(col[0], col[1]) && same(col[0], col[2]);
    const bool opaque = col[0].a == 255 && col[1].a == 255 && col[2].a == 255;
    float gx[4] = {}, gy[4] = {}, base[4] = {};
    if (!uniform) {
        for (int k = 0; k < 4; ++k) {
            const float d1 = channel(1, k) - channel(0, k), d2 = channel(2, k) - channel(0, k);
            gx[k] = (d1 * (c.y - a.y) - d2 * (b.y - a.y)) / det;
            gy[k] = (d2 * (b.x - a.x) - d1 * (c.x - a.x)) / det;
            base[k] = channel(0, k) - gx[k] * a.x - gy[k] * a.y;
        }
    }
    const std::uint32_t solid =
        0xFF000000u | (std::uint32_t{col[0].r} << 16) | (std::uint32_t{col[0].g} << 8) | col[0].b;
    const std::uint32_t solidA = col[0].a;

    const Edge longEdge(a, c), upper(a, b), lower(b, c);
    // The long edge a-c is on the left when b lies to its right.
    const bool longOnLeft = det > 0.f;

    for (int y = yStart; y < yEnd; ++y) {
        const float yc = static_cast<float>(y) + 0.5f;
        const float xLong = longEdge.X(yc);
        const float xShort = yc < b.y ? upper.X(yc) : lower.X(yc);
        const float left = longOnLeft ? xLong : xShort;
        const float right = longOnLeft ? xShort : xLong;
        // Pixels whose centre lies in [left, right).
        const int x0 = std::max(clip.x0, static_cast<int>(std::ceil(left - 0.5f)));
        const int x1 = std::min(clip.x1, static_cast<int>(std::ceil(right - 0.5f)));
        if (x0 >= x1) continue;
        std::uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitchPixels;
        (opaque ? counts.stored : counts.blended) += static_cast<std::uint64_t>(x1 - x0);
        if (uniform) {
            if (opaque)
                std::fill(row + x0, row + x1, solid);
            else
                BlendSpan(row + x0, x1 - x0, col[0].r, col[0].g, col[0].b, solidA);
            continue;
        }
        // 16.16 fixed point along the span, rounded; clamped only when the span's ends leave
        // 0..255 (the values are linear, so the ends bound the whole span).
        const float xs = static_cast<float>(x0) + 0.5f, xe = static_cast<float>(x1) - 0.5f;
        std::int32_t val[4], step[4];
        bool clampNeeded = false;
        for (int k = 0; k < 4; ++k) {
            const float start = base[k] + gx[k] * xs + gy[k] * yc;
            const float end = base[k] + gx[k] * xe + gy[k] * yc;
            clampNeeded = clampNeeded || start < 0.f || end < 0.f || start > 255.4f || end > 255.4f;
            val[k] = static_cast<std::int32_t>(start * 65536.f) + 32768;
            step[k] = static_cast<std::int32_t>(gx[k] * 65536.f);
        }
        if (clampNeeded) {
            for (int x = x0; x < x1; ++x) {
                std::uint32_t ch[4];
                for (int k = 0; k < 4; ++k) {
                    ch[k] = static_cast<std::uint32_t>(std::clamp(val[k] >> 16, 0, 255));
                    val[k] += step[k];
                }
                row[x] = BlendPixel(row[x], PairRB(ch[0], ch[2]), PairAG(ch[1]), ch[3]);
            }
        } else if (opaque) {
            std::int32_t r = val[0], g = val[1], bl = val[2];
            for (int x = x0; x < x1; ++x) {
                row[x] = 0xFF000000u | (static_cast<std::uint32_t>(r >> 16) << 16) |
                         (static_cast<std::uint32_t>(g >> 16) << 8) | static_cast<std::uint32_t>(bl >> 16);
                r += step[0];
                g += step[1];
                bl += step[2];
            }
        } else {
            for (int x = x0; x < x1; ++x) {
                const auto r = static_cast<std::uint32_t>(val[0] >> 16),
                           g = static_cast<std::uint32_t>(val[1] >> 16),
                           bl = static_cast<std::uint32_t>(val[2] >> 16),
                           al = static_cast<std::uint32_t>(val[3] >> 16);
                row[x] = BlendPixel(row[x], PairRB(r, bl), PairAG(g), al);
                for (int k = 0; k < 4; ++k)
                    val[k] += step[k];
            }
        }
    }
}

} // namespace tw
