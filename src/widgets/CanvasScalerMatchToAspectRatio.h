#pragma once

#include <functional>

#include "engine/scene/Component.h"
#include "engine/system/Math.h"

namespace tw {

// Sits beside an interface canvas's scaler and decides once, when created, whether the canvas
// follows the screen's width or its height: layouts are made for a 6:13 portrait screen, and a
// relatively wider screen fits the layout's height instead of its width.
class CanvasScalerMatchToAspectRatio : public Component {
public:
    // The 6:13 portrait screen the layouts are made for (1080 x 2340), as a 32-bit float.
    static constexpr float PERFECT_ASPECT = 6.f / 13.f;

    // false: wide screens follow the height (normal mode); true: the choice is reversed.
    bool inverseScale = false;

    // The screen size in pixels; the app points it at its UI system. Without it the size the
    // canvas beside this component last got from the UI system is used.
    static inline std::function<Vec2()> screenSize;

    void CalculateAndSetAspectRatio();

    static void BindMethods();

protected:
    void Awake() override { CalculateAndSetAspectRatio(); }

private:
    void Scale(float perfectAspect, float ratio);
    void InverseScale(float perfectAspect, float ratio);
    void SetMatch(float weight);
    Vec2 ScreenPixels() const;
};

} // namespace tw
