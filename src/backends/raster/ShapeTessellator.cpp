#include "backends/raster/ShapeTessellator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tw {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float TWO_PI = 2.f * PI;
// Largest distance of a chord from its arc, in pixels.
constexpr float CURVE_TOLERANCE = 0.2f;
constexpr float FRINGE = 1.f;
constexpr int MAX_SEGMENTS = 512;

std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.f));
}

float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Clockwise angle from straight up, on a screen whose y grows downwards, in [0, 2π).
float AngleFromTop(Vec2 centre, Vec2 p) {
    float a = std::atan2(p.x - centre.x, centre.y - p.y);
    if (a < 0.f) a += TWO_PI;
    return a;
}

Vec2 DirectionFromTop(float angle) {
    return {std::sin(angle), -std::cos(angle)};
}

void PushUnique(std::vector<Vec2>& out, Vec2 p) {
    if (!out.empty()) {
        const Vec2 d = p - out.back();
        if (d.x * d.x + d.y * d.y < 1e-6f) return;
    }
    out.push_back(p);
}

} // namespace

int ShapeTessellator::SegmentsFor(float radius, float sweepRadians) {
    if (radius <= CURVE_TOLERANCE) return 1;
    const float step = 2.f * std::acos(std::clamp(1.f - CURVE_TOLERANCE / radius, -1.f, 1.f));
    const int n = static_cast<int>(std::ceil(std::abs(sweepRadians) / std::max(step, 1e-3f)));
    return std::clamp(n, 1, MAX_SEGMENTS);
}

void ShapeTessellator::Clear() {
    vertices.clear();
    indices.clear();
}

Rgba8 ShapeTessellator::ColorAt(Vec2 p) const {
    const DrawShape& s = *current;
    Color c = s.color;
    if (s.hasVertexColors) {
        const float u = s.rect.width > 0.f ? Clamp01((p.x - s.rect.x) / s.rect.width) : 0.f;
        const float v = s.rect.height > 0.f ? Clamp01((p.y - s.rect.y) / s.rect.height) : 0.f;
        const Color top = Color::Lerp(s.vertexColors[0], s.vertexColors[1], u);
        const Color bottom = Color::Lerp(s.vertexColors[3], s.vertexColors[2], u);
        c = Color::Lerp(top, bottom, v);
        c.a *= s.color.a;
    }
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

int ShapeTessellator::EmitLoop(const std::vector<Vec2>& points, Fill fill) {
    const int n = static_cast<int>(points.size());
    const int base = static_cast<int>(vertices.size());
    normals.resize(static_cast<std::size_t>(n));
    // Outward normal of each edge i -> i+1: the left of the direction of travel.
    for (int i = 0; i < n; ++i) {
        const Vec2 d = points[static_cast<std::size_t>((i + 1) % n)] - points[static_cast<std::size_t>(i)];
        const float len = std::sqrt(d.x * d.x + d.y * d.y);
        normals[static_cast<std::size_t>(i)] = len > 0.f ? Vec2{d.y / len, -d.x / len} : Vec2{};
    }
    for (int i = 0; i < n; ++i) {
        const Vec2 n0 = normals[static_cast<std::size_t>((i + n - 1) % n)];
        const Vec2 n1 = normals[static_cast<std::size_t>(i)];
        Vec2 m{(n0.x + n1.x) * 0.5f, (n0.y + n1.y) * 0.5f};
        const float len2 = m.x * m.x + m.y * m.y;
        // Miter: keep the fringe one pixel wide at corners, but bound it at sharp ones.
        if (len2 > 1e-6f) m = m * std::min(1.f / len2, 4.f);
        const Vec2 p = points[static_cast<std::size_t>(i)];
        ShapeVertex in{p - m * (FRINGE * 0.5f), ColorAt(p)};
        ShapeVertex out{p + m * (FRINGE * 0.5f), in.color};
        out.color.a = 0;
        vertices.push_back(in);
        vertices.push_back(out);
    }
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const int in0 = base + 2 * i, out0 = in0 + 1, in1 = base + 2 * j, out1 = in1 + 1;
        indices.insert(indices.end(), {in0, out0, out1, in0, out1, in1});
    }
    if (fill == Fill::Fan)
        for (int i = 1; i + 1 < n; ++i)
            indices.insert(indices.end(), {base, base + 2 * i, base + 2 * (i + 1)});
    else if (fill == Fill::Sweep)
        SweepConvex(base, n);
    return base;
}

// Triangulates a convex outline (inner vertex i at base + 2 i) between its left and right
// chains, from the topmost point down to the bottommost.
void ShapeTessellator::SweepConvex(int base, int n) {
    auto pos = [&](int i) { return vertices[static_cast<std::size_t>(base + 2 * i)].position; };
    auto higher = [](Vec2 p, Vec2 q) { return p.y < q.y || (p.y == q.y && p.x < q.x); };
    int top = 0, bottom = 0;
    for (int i = 1; i < n; ++i) {
        if (higher(pos(i), pos(top))) top = i;
        if (higher(pos(bottom), pos(i))) bottom = i;
    }
    // The right chain runs forwards (clockwise) from the top, the left chain backwards.
    int r = top, l = top;
    auto next = [n](int i) { return (i + 1) % n; };
    auto prev = [n](int i) { return (i + n - 1) % n; };
    while (r != bottom || l != bottom) {
        const int rn = next(r), ln = prev(l);
        const bool advanceRight = l == bottom || (r != bottom && !higher(pos(ln), pos(rn)));
        if (advanceRight) {
            indices.insert(indices.end(), {base + 2 * l, base + 2 * r, base + 2 * rn});
            r = rn;
        } else {
            indices.insert(indices.end(), {base + 2 * l, base + 2 * r, base + 2 * ln});
            l = ln;
        }
        if (l == r) break;
    }
}

// A rectangle, or one with rounded corners, from the middle of its top edge, clockwise.
void ShapeTessellator::OutlineRectangle(const Rect& r, float radius) {
    outline.clear();
    radius = std::clamp(radius, 0.f, std::min(r.width, r.height) * 0.5f);
    const float l = r.x, t = r.y, rt = r.x + r.width, b = r.y + r.height;
    PushUnique(outline, {l + r.width * 0.5f, t});
    const int seg = radius > 0.f ? SegmentsFor(radius, PI * 0.5f) : 0;
    const Vec2 centres[4] = {{rt - radius, t + radius},
                             {rt - radius, b - radius},
                             {l + radius, b - radius},
                             {l + radius, t + radius}};
    for (int corner = 0; corner < 4; ++corner) {
        const float a0 = -PI * 0.5f + corner * PI * 0.5f; // screen angles: y down, so + is clockwise
        if (seg == 0) {
            PushUnique(outline, centres[corner]); // radius 0: the corner itself
            continue;
        }
        for (int k = 0; k <= seg; ++k) {
            const float a = a0 + (PI * 0.5f) * static_cast<float>(k) / static_cast<float>(seg);
            PushUnique(outline,
                       {centres[corner].x + radius * std::cos(a), centres[corner].y + radius * std::sin(a)});
        }
    }
    const Vec2 d = outline.front() - outline.back();
    if (outline.size() > 1 && d.x * d.x + d.y * d.y < 1e-6f) outline.pop_back();
}

// Points of the ellipse inscribed in `r`, from `startAngle` (clockwise from the top) over
// `sweep`. A closed ellipse leaves out the last point, which equals the first.
int ShapeTessellator::OutlineEllipse(const Rect& r, float startAngle, float sweep, bool closed,
                                     std::vector<Vec2>& out, int segments) {
    out.clear();
    const float rx = r.width * 0.5f, ry = r.height * 0.5f;
    const Vec2 c{r.x + rx, r.y + ry};
    const int seg = segments > 0 ? segments : std::max(SegmentsFor(std::max(rx, ry), sweep), closed ? 8 : 2);
    const int last = closed ? seg - 1 : seg;
    for (int k = 0; k <= last; ++k) {
        const float a = startAngle + sweep * static_cast<float>(k) / static_cast<float>(seg);
        const Vec2 d = DirectionFromTop(a);
        out.push_back({c.x + rx * d.x, c.y + ry * d.y});
    }
    return seg;
}

// Replaces `outline` (a closed outline starting straight above `centre`, clockwise, seen
// from the centre as one sweep) with the wedge from the top to `sweep`: the centre, the
// outline up to the cut, and the exact point where the cut meets the outline.
void ShapeTessellator::CutRadially(Vec2 centre, float sweep) {
    cut.clear();
    cut.push_back(centre);
    const Vec2 dir = DirectionFromTop(sweep);
    const std::size_t n = outline.size();
    float previous = 0.f;
    for (std::size_t i = 0; i <= n; ++i) {
        const Vec2 p = outline[i % n];
        const float angle = i == 0 ? 0.f : (i == n ? TWO_PI : AngleFromTop(centre, p));
        if (i > 0 && angle >= sweep && angle >= previous) {
            // The cut crosses the edge from the previous point to p.
            const Vec2 a = outline[i - 1];
            const Vec2 e = p - a;
            const float denom = Cross(dir, e);
            float s = std::abs(denom) > 1e-9f ? Cross(a - centre, dir) / denom : 0.f;
            s = Clamp01(s);
            PushUnique(cut, a + e * s);
            break;
        }
        PushUnique(cut, p);
        previous = angle;
    }
    std::swap(outline, cut);
}

void ShapeTessellator::AddFilled(const DrawShape& shape) {
    const Rect& r = shape.rect;
    switch (shape.kind) {
    case ShapeKind::Rectangle:
        OutlineRectangle(r, 0.f);
        break;
    case ShapeKind::RoundedRectangle:
        OutlineRectangle(r, shape.radius);
        break;
    default:
        OutlineEllipse(r, 0.f, TWO_PI, true, outline);
        break;
    }
    if (shape.fillAmount < 1.f) {
        if (shape.kind == ShapeKind::Circle) {
            // Along the ellipse itself: a wedge of sampled points plus the centre.
            OutlineEllipse(r, 0.f, shape.fillAmount * TWO_PI, false, cut);
            cut.insert(cut.begin(), r.Center());
            std::swap(outline, cut);
        } else {
            CutRadially({r.x + r.width * 0.5f, r.y + r.height * 0.5f}, shape.fillAmount * TWO_PI);
        }
    }
    if (outline.size() >= 3) EmitLoop(outline, shape.fillAmount < 1.f ? Fill::Fan : Fill::Sweep);
}

void ShapeTessellator::AddRing(const DrawShape& shape) {
    const Rect& r = shape.rect;
    const float t = std::clamp(shape.thickness, 0.f, std::min(r.width, r.height) * 0.5f);
    if (t <= 0.f) return;
    const Rect in{r.x + t, r.y + t, r.width - 2.f * t, r.height - 2.f * t};
    const float sweep = std::min(shape.fillAmount, 1.f) * TWO_PI;
    if (shape.fillAmount >= 1.f) {
        OutlineEllipse(r, 0.f, TWO_PI, true, outline);
        const int n = static_cast<int>(outline.size());
        // The same angles on the inner edge, walked anticlockwise so the ring is on its right.
        inner.clear();
        const float rx = in.width * 0.5f, ry = in.height * 0.5f;
        const Vec2 c = r.Center();
        for (int k = n - 1; k >= 0; --k) {
            const Vec2 d = DirectionFromTop(TWO_PI * static_cast<float>(k) / static_cast<float>(n));
            inner.push_back({c.x + rx * d.x, c.y + ry * d.y});
        }
        const int outerBase = EmitLoop(outline, Fill::None);
        const int innerBase = EmitLoop(inner, Fill::None);
        for (int k = 0; k < n; ++k) {
            const int k1 = (k + 1) % n;
            const int o0 = outerBase + 2 * k, o1 = outerBase + 2 * k1;
            const int i0 = innerBase + 2 * (n - 1 - k), i1 = innerBase + 2 * (n - 1 - k1);
            indices.insert(indices.end(), {o0, o1, i1, o0, i1, i0});
        }
        return;
    }
    // An arc: the outer edge clockwise, then the inner edge back, as one outline.
    // The inner edge takes the outer edge's angles, so that the two pair up into quads.
    const int seg = OutlineEllipse(r, 0.f, sweep, false, outline);
    OutlineEllipse(in, 0.f, sweep, false, inner, seg);
    const int m = static_cast<int>(outline.size()); // same count on both edges
    for (int k = static_cast<int>(inner.size()) - 1; k >= 0; --k)
        outline.push_back(inner[static_cast<std::size_t>(k)]);
    const int base = EmitLoop(outline, Fill::None);
    const int count = 2 * m;
    for (int k = 0; k + 1 < m; ++k) {
        const int o0 = base + 2 * k, o1 = base + 2 * (k + 1);
        const int i0 = base + 2 * (count - 1 - k), i1 = base + 2 * (count - 2 - k);
        indices.insert(indices.end(), {o0, o1, i1, o0, i1, i0});
    }
}

void ShapeTessellator::Add(const DrawShape& shape) {
    if (!(shape.rect.width > 0.f) || !(shape.rect.height > 0.f) || !(shape.fillAmount > 0.f)) return;
    if (!std::isfinite(shape.rect.x) || !std::isfinite(shape.rect.y) || !std::isfinite(shape.rect.width) ||
        !std::isfinite(shape.rect.height))
        return;
    bool visible = shape.color.a > 0.f;
    if (shape.hasVertexColors) {
        visible = false;
        for (const Color& c : shape.vertexColors)
            visible = visible || (c.a > 0.f && shape.color.a > 0.f);
    }
    if (!visible) return;

    current = &shape;
    const std::size_t first = vertices.size();
    if (shape.kind == ShapeKind::Ring)
        AddRing(shape);
    else
        AddFilled(shape);
    current = nullptr;

    if (shape.rotation != 0.f && std::isfinite(shape.rotation)) {
        // Counter-clockwise on screen, about the rectangle's centre.
        const float a = shape.rotation * PI / 180.f;
        const float c = std::cos(a), s = std::sin(a);
        const Vec2 centre = shape.rect.Center();
        for (std::size_t i = first; i < vertices.size(); ++i) {
            const Vec2 d = vertices[i].position - centre;
            vertices[i].position = {centre.x + d.x * c + d.y * s, centre.y - d.x * s + d.y * c};
        }
    }
}

} // namespace tw
