/*
 * Computes where an anchored rectangle lies in its parent and the affine map that carries its own
 * space into the parent's. Size is the base of both rectangle functions, while LocalTransform
 * places the pivot and adds turn and scale; the resulting maps can be chained with operator* and
 * undone with Inverse.
 */
#include "engine/scene/RectTransform.h"

#include <numbers>

namespace tw {

// ---- Transform2D ----

Transform2D Transform2D::operator*(const Transform2D& o) const {
    Transform2D r;
    // Each column of the result is this map's linear part applied to the matching column of `o`.
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.t = Apply(o.t);
    return r;
}

bool Transform2D::Inverse(Transform2D& out) const {
    const float det = Determinant();
    // Written as a negated comparison so that a NaN determinant is refused as well.
    if (!(std::fabs(det) > 1e-12f) || !std::isfinite(det)) return false;
    Transform2D r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // The inverse translation is -(inverse linear part · t). For scale 2 and t = (10, 0), r.a is
    // 0.5 and r.t.x is -5. `out` is written last, so it may be this very object.
    const Vec2 mt = r.ApplyVector(t);
    r.t = {-mt.x, -mt.y};
    out = r;
    return true;
}

float Transform2D::RotationDegrees() const {
    // Without this branch a b of -0 with negative a would give -180 instead of 180.
    if (b == 0.f) return a >= 0.f ? 0.f : 180.f;
    return std::atan2(b, a) * 180.f / std::numbers::pi_v<float>;
}

// ---- RectTransform ----

Vec2 RectTransform::Size(Vec2 parentSize) const {
    // Anchors at 0.25 and 0.75 in a parent 400 wide with sizeDelta.x 20 give 200 + 20 = 220.
    return {parentSize.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
            parentSize.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

Rect RectTransform::LocalRect(Vec2 parentSize) const {
    Vec2 size = Size(parentSize);
    // The pivot's place: the anchor reference point (interpolated by pivot) plus the offset.
    Vec2 anchorRef{Lerp(anchorMin.x, anchorMax.x, pivot.x) * parentSize.x,
                   Lerp(anchorMin.y, anchorMax.y, pivot.y) * parentSize.y};
    Vec2 pivotPos = anchorRef + anchoredPosition;
    // Steps back from the pivot to the lower-left corner: a pivot at x 210 with pivot.x 0.5 and
    // width 220 starts the rectangle at 100.
    return {pivotPos.x - pivot.x * size.x, pivotPos.y - pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::PivotRect(Vec2 parentSize) const {
    const Vec2 size = Size(parentSize);
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Transform2D RectTransform::LocalTransform(const Rect& parentPivotRect) const {
    const Vec2 parentSize{parentPivotRect.width, parentPivotRect.height};
    // Same pivot place as in LocalRect, but shifted by the parent rectangle's corner, because the
    // origin here is the parent's pivot and not its corner.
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
    // Scale acts before the turn, so each column is a turned axis times its own scale: 90 degrees
    // with scale 2 gives about (0, 2) and (-2, 0).
    m.a = cs * localScale.x;
    m.b = sn * localScale.x;
    m.c = -sn * localScale.y;
    m.d = cs * localScale.y;
    m.t = pivotPos;
    return m;
}

void RectTransform::SetWidth(float width, float parentWidth) {
    // Solves Size for sizeDelta.x: width 220 in a parent 400 wide with anchors half the width
    // apart gives 20.
    sizeDelta.x = width - parentWidth * (anchorMax.x - anchorMin.x);
}

} // namespace tw
