#include "widgets/CanvasScalerMatchToAspectRatio.h"

#include "engine/scene/SceneObject.h"
#include "engine/templates/ClassBuilder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"

namespace tw {

void CanvasScalerMatchToAspectRatio::BindMethods() {
    Registry::Class<CanvasScalerMatchToAspectRatio>("CanvasScalerMatchToAspectRatio")
        .Field("inverseScale", &CanvasScalerMatchToAspectRatio::inverseScale)
        .Handler("CalculateAndSetAspectRatio", &CanvasScalerMatchToAspectRatio::CalculateAndSetAspectRatio);
}

void CanvasScalerMatchToAspectRatio::CalculateAndSetAspectRatio() {
    const Vec2 pixels = ScreenPixels();
    // Both sides are 32-bit floats before the division, so a 1080 x 2340 screen gives exactly
    // PERFECT_ASPECT and counts as "not wider".
    const float ratio = pixels.x / pixels.y;
    if (inverseScale)
        InverseScale(PERFECT_ASPECT, ratio);
    else
        Scale(PERFECT_ASPECT, ratio);
}

void CanvasScalerMatchToAspectRatio::Scale(float perfectAspect, float ratio) {
    SetMatch(ratio > perfectAspect ? 1.f : 0.f);
}

void CanvasScalerMatchToAspectRatio::InverseScale(float perfectAspect, float ratio) {
    SetMatch(ratio > perfectAspect ? 0.f : 1.f);
}

void CanvasScalerMatchToAspectRatio::SetMatch(float weight) {
    if (CanvasScaler* scaler = Owner()->GetComponent<CanvasScaler>()) scaler->matchWidthOrHeight = weight;
}

Vec2 CanvasScalerMatchToAspectRatio::ScreenPixels() const {
    if (screenSize) return screenSize();
    if (const Canvas* canvas = Owner()->GetComponent<Canvas>()) return canvas->PixelSize();
    return CanvasScaler::DEFAULT_REFERENCE_RESOLUTION;
}

} // namespace tw
