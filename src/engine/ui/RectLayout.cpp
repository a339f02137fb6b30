/*
 * Computes where scene objects lie, afresh on each query. The root canvas is looked up first, then
 * Resolve climbs the parents and combines their rectangles and transforms on the way back down.
 * Corners, canvas boxes and screen boxes are all derived from that result, so the cost grows with
 * the object's depth.
 */
#include "engine/ui/RectLayout.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace tw {

// ---- geometry of scene objects ----

namespace {

// Own-space rectangle and canvas-space transform of `o`, walking up to `top` (the root
// canvas's object) or to the top of the scene.
void Resolve(const SceneObject* o, const SceneObject* top, const Canvas* canvas, Rect& rect,
             Transform2D& world) {
    // The root's own RectTransform is not read here. A canvas of 1080 x 2340 units gets the
    // rectangle (-540, -1170, 1080, 2340) moved by (540, 1170), which puts its lower-left corner
    // at (0, 0).
    if (o == top && canvas) {
        const Vec2 s = canvas->Size();
        rect = {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
        world = Transform2D::Translation({s.x * 0.5f, s.y * 0.5f});
        return;
    }
    Rect parentRect{};
    Transform2D parentWorld{};
    if (o->Parent()) Resolve(o->Parent(), top, canvas, parentRect, parentWorld);
    const RectTransform& rt = o->Rect();
    rect = rt.PivotRect({parentRect.width, parentRect.height});
    // The parent's transform stands on the left, so a point passes through the object's own
    // transform first and then through its ancestors'.
    world = parentWorld * rt.LocalTransform(parentRect);
}

void ResolveObject(const SceneObject* object, Rect& rect, Transform2D& world) {
    const Canvas* canvas = Canvas::RootCanvasOf(object);
    Resolve(object, canvas ? canvas->Owner() : nullptr, canvas, rect, world);
}

Rect Bounds(const Vec2 (&p)[4]) {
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
    // Without a canvas a unit counts as a pixel and y is merely negated.
    const float height = canvas ? canvas->PixelSize().y : 0.f;
    for (Vec2& p : corners)
        p = {p.x * scale, height - p.y * scale};
    // Flipping y swaps upper and lower corners, so the box is rebuilt from minimum and maximum
    // instead of corner order.
    return Bounds(corners);
}

} // namespace tw
