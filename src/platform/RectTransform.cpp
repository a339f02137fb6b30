/*
 * Works out where scene objects lie: RectTransform places one rectangle inside its parent, and the
 * free functions chain those placements up to the root canvas for canvas and screen positions.
 * Each object's own space has the pivot at its origin, so rotation and scale turn about the pivot.
 * Nothing is cached here; each query walks the parents again and so sees the current fields.
 */
#include "platform/RectTransform.h"

#include <numbers>

#include "platform/Canvas.h"
#include "platform/SceneObject.h"

namespace tw {

// ---- Transform2D ----

Transform2D Transform2D::operator*(const Transform2D& o) const {
    // The product applies o first and this transform second, hence parentWorld * local in Resolve.
    Transform2D r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.t = Apply(o.t);
    return r;
}

bool Transform2D::Inverse(Transform2D& out) const {
    const float det = Determinant();
    // Written as a negated comparison so that a NaN determinant is refused too. On failure out is
    // left untouched.
    if (!(std::fabs(det) > 1e-12f) || !std::isfinite(det)) return false;
    Transform2D r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // The inverse translation needs the inverted coefficients, so they are set first. Working in r
    // also lets out be this same object.
    const Vec2 mt = r.ApplyVector(t);
    r.t = {-mt.x, -mt.y};
    out = r;
    return true;
}

float Transform2D::RotationDegrees() const {
    // With b at zero the sign of a decides; atan2 could give -180 for a negative zero.
    if (b == 0.f) return a >= 0.f ? 0.f : 180.f;
    return std::atan2(b, a) * 180.f / std::numbers::pi_v<float>;
}

// ---- RectTransform ----

Vec2 RectTransform::Size(Vec2 parentSize) const {
    // With a parent 800 wide, anchors at 0.25 and 0.75 and sizeDelta.x of 20, the width is 800 *
    // 0.5 + 20 = 420. SetWidth solves the same equation for sizeDelta.x.
    return {parentSize.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
            parentSize.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

Rect RectTransform::LocalRect(Vec2 parentSize) const {
    Vec2 size = Size(parentSize);
    // The pivot's place: the anchor reference point (interpolated by pivot) plus the offset.
    Vec2 anchorRef{Lerp(anchorMin.x, anchorMax.x, pivot.x) * parentSize.x,
                   Lerp(anchorMin.y, anchorMax.y, pivot.y) * parentSize.y};
    // Measured from the parent's lower-left corner, whereas LocalTransform adds the parent
    // rectangle's own x and y because its origin is the parent's pivot.
    Vec2 pivotPos = anchorRef + anchoredPosition;
    return {pivotPos.x - pivot.x * size.x, pivotPos.y - pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::PivotRect(Vec2 parentSize) const {
    const Vec2 size = Size(parentSize);
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Transform2D RectTransform::LocalTransform(const Rect& parentPivotRect) const {
    const Vec2 parentSize{parentPivotRect.width, parentPivotRect.height};
    const Vec2 pivotPos{
        parentPivotRect.x + Lerp(anchorMin.x, anchorMax.x, pivot.x) * parentSize.x + anchoredPosition.x,
        parentPivotRect.y + Lerp(anchorMin.y, anchorMax.y, pivot.y) * parentSize.y + anchoredPosition.y};
    float cs = 1.f, sn = 0.f;
    if (localEulerAngles.z != 0.f) {
        const double rad = static_cast<double>(localEulerAngles.z) * std::numbers::pi / 180.0;
        cs = static_cast<float>(std::cos(rad));
        sn = static_cast<float>(std::sin(rad));
    }
    Transform2D m;
    // Scale acts before rotation: the x axis becomes (cs, sn) times the x scale, so scaling
    // follows the object's own axes.
    m.a = cs * localScale.x;
    m.b = sn * localScale.x;
    m.c = -sn * localScale.y;
    m.d = cs * localScale.y;
    m.t = pivotPos;
    return m;
}

void RectTransform::SetWidth(float width, float parentWidth) {
    sizeDelta.x = width - parentWidth * (anchorMax.x - anchorMin.x);
}

// ---- geometry of scene objects ----

namespace {

// Own-space rectangle and canvas-space transform of `o`, walking up to `top` (the root
// canvas's object) or to the top of the scene.
void Resolve(const SceneObject* o, const SceneObject* top, const Canvas* canvas, Rect& rect,
             Transform2D& world) {
    // The canvas size replaces the root object's own RectTransform. For a 1000 by 600 canvas the
    // rectangle starts at (-500, -300) and the shift of (500, 300) puts its lower-left corner at
    // (0, 0).
    if (o == top && canvas) {
        const Vec2 s = canvas->Size();
        rect = {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
        world = Transform2D::Translation({s.x * 0.5f, s.y * 0.5f});
        return;
    }
    // An object with no parent gets an empty parent rectangle, so its anchors add nothing and its
    // size is sizeDelta.
    Rect parentRect{};
    Transform2D parentWorld{};
    if (o->Parent()) Resolve(o->Parent(), top, canvas, parentRect, parentWorld);
    const RectTransform& rt = o->Rect();
    rect = rt.PivotRect({parentRect.width, parentRect.height});
    world = parentWorld * rt.LocalTransform(parentRect);
}

void ResolveObject(const SceneObject* object, Rect& rect, Transform2D& world) {
    const Canvas* canvas = Canvas::RootCanvasOf(object);
    Resolve(object, canvas ? canvas->Owner() : nullptr, canvas, rect, world);
}

Rect Bounds(const Vec2 (&p)[4]) {
    // Starting from a corner instead of zero keeps the origin out of the bounds.
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace

Transform2D WorldTransform(const SceneObject* object) {
    if (!object) return {};
    Rect rect;
    Transform2D world;
    ResolveObject(object, rect, world);
    return world;
}

Rect PivotRect(const SceneObject* object) {
    if (!object) return {};
    Rect rect;
    Transform2D world;
    ResolveObject(object, rect, world);
    return rect;
}

void WorldCorners(const SceneObject* object, Vec2 (&corners)[4]) {
    Rect r;
    Transform2D world;
    if (object) ResolveObject(object, r, world);
    // Order before any rotation: lower left, upper left, upper right, lower right.
    corners[0] = world.Apply({r.x, r.y});
    corners[1] = world.Apply({r.x, r.YMax()});
    corners[2] = world.Apply({r.XMax(), r.YMax()});
    corners[3] = world.Apply({r.XMax(), r.y});
}

Rect WorldRect(const SceneObject* object) {
    Vec2 corners[4];
    WorldCorners(object, corners);
    return Bounds(corners);
}

Rect ScreenRect(const SceneObject* object) {
    Vec2 corners[4];
    WorldCorners(object, corners);
    const Canvas* canvas = object ? Canvas::RootCanvasOf(object) : nullptr;
    const float scale = canvas ? canvas->ScaleFactor() : 1.f;
    const float height = canvas ? canvas->PixelSize().y : 0.f;
    // Screen y runs down from the top: at scale 2 and a pixel height of 1200, canvas y 100 becomes
    // 1200 - 200 = 1000. The flip swaps top and bottom, so the bounds are taken afterwards.
    for (Vec2& p : corners)
        p = {p.x * scale, height - p.y * scale};
    return Bounds(corners);
}

} // namespace tw
