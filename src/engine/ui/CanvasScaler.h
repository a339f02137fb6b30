#pragma once

#include "engine/scene/Component.h"
#include "engine/system/Math.h"
#include "engine/ui/UIRoles.h"

namespace tw {

// Sits beside a Canvas and picks its scale factor from the screen size: the layout is made for
// `referenceResolution` and scaled so that the screen's width (weight 0), its height
// (weight 1), or a blend of both fits it. Blends are interpolated on a logarithmic scale, so
// weight 0.5 on a screen twice as wide and equally tall as the reference gives √2, not 1.5.
class CanvasScaler : public Component {
public:
    static constexpr Vec2 DEFAULT_REFERENCE_RESOLUTION{1080.f, 2340.f};

    Vec2 referenceResolution = DEFAULT_REFERENCE_RESOLUTION;
    float matchWidthOrHeight = 0.f; // 0 fits the width, 1 fits the height

    // Pixels per canvas unit for a screen of this many pixels; always positive and finite.
    float ScaleFactor(Vec2 screenPixels) const;

protected:
    std::uint32_t DeclareRoles() const override { return ui_role::SCALER; }
};

} // namespace tw
