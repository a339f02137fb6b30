#pragma once

#include "engine/system/Math.h"

namespace tw {

class SceneObject;

// A 2-D affine map p -> (a·x + c·y + tx, b·x + d·y + ty): the columns (a, b) and (c, d) are
// where the unit x and y axes go. Layout composes these down the tree.
struct Transform2D {
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f;
    Vec2 t{};

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + t.x, b * p.x + d * p.y + t.y}; }
    // Applies only the linear part (directions and lengths, no translation).
    Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // this ∘ other: applies `other` first.
    Transform2D operator*(const Transform2D& o) const;
    float Determinant() const { return a * d - b * c; }
    // False (and `out` untouched) when the map squashes everything onto a line or a point.
    bool Inverse(Transform2D& out) const;
    // Lengths of the mapped unit axes.
    float ScaleX() const { return std::sqrt(a * a + b * b); }
    float ScaleY() const { return std::sqrt(c * c + d * d); }
    // Angle of the mapped x axis, degrees, counter-clockwise (y up).
    float RotationDegrees() const;

    static Transform2D Translation(Vec2 t) { return {1.f, 0.f, 0.f, 1.f, t}; }
};

// Where an object sits inside its parent's rectangle. Every scene object has one.
// Coordinates are canvas units with y growing upwards. The anchors are fractions of the
// parent's rectangle; with both anchors at one point the rectangle has the size sizeDelta and
// its pivot sits at anchoredPosition from that point. With anchors apart, sizeDelta is what
// the rectangle adds to the anchored area.
//
// The geometry is the familiar anchored-rectangle model: objects anchored in the same way
// can compare anchored positions and sizes directly, and moving the pivot moves the
// rectangle unless the anchored position is compensated. Scale (uniform in practice) and the
// z angle of localEulerAngles turn and grow the rectangle about its pivot, and both apply to
// everything below it.
class RectTransform {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100.f, 100.f};
    Vec3 localScale{1.f, 1.f, 1.f};
    Vec3 localEulerAngles{}; // degrees; only z (counter-clockwise) turns the rectangle

    // Sets the same factor on all three axes.
    void SetUniformScale(float s) { localScale = {s, s, s}; }
    float UniformScale() const { return localScale.x; }

    // The unscaled rectangle in the parent's local space, measured from the parent
    // rectangle's lower-left corner, given the parent's rectangle size.
    Rect LocalRect(Vec2 parentSize) const;
    // Size of the rectangle given the parent's size.
    Vec2 Size(Vec2 parentSize) const;
    // The rectangle in the object's own space, whose origin is the pivot.
    Rect PivotRect(Vec2 parentSize) const;
    // Maps the object's own space into its parent's own space (origin at the parent's
    // pivot), given the parent's rectangle in the parent's own space: translation to the
    // pivot's place, then the z turn, then the scale.
    Transform2D LocalTransform(const Rect& parentPivotRect) const;
    // Sets sizeDelta so that the rectangle's width becomes `width`, whatever the anchors.
    void SetWidth(float width, float parentWidth);
};

} // namespace tw
