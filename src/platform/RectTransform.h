#pragma once

#include "platform/Math.h"

namespace tw {

class SceneObject;

// Where an object sits inside its parent's rectangle. Every scene object has one.
// Coordinates are canvas units with y growing upwards. The anchors are fractions of the
// parent's rectangle; with both anchors at one point the rectangle has the size sizeDelta and
// its pivot sits at anchoredPosition from that point. With anchors apart, sizeDelta is what
// the rectangle adds to the anchored area.
class RectTransform {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100.f, 100.f};
    Vec3 localScale{1.f, 1.f, 1.f};
    Vec3 localEulerAngles{};

    // Sets the same factor on all three axes.
    void SetUniformScale(float s) { localScale = {s, s, s}; }
    float UniformScale() const { return localScale.x; }

    // The unscaled rectangle in the parent's local space, given the parent's rectangle size.
    Rect LocalRect(Vec2 parentSize) const;
    // Size of the rectangle given the parent's size.
    Vec2 Size(Vec2 parentSize) const;
};

} // namespace tw
