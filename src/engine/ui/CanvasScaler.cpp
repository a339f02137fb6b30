/*
 * Computes the pixels per canvas unit by blending the screen's width and height ratios as powers
 * of two.
 */
#include "engine/ui/CanvasScaler.h"

#include <cmath>

namespace tw {

namespace {
// Sizes that are zero, negative or not numbers would make the logarithms meaningless.
float Positive(float v, float fallback) {
    return std::isfinite(v) && v > 0.f ? v : fallback;
}
} // namespace

float CanvasScaler::ScaleFactor(Vec2 screenPixels) const {
    const float refW = Positive(referenceResolution.x, DEFAULT_REFERENCE_RESOLUTION.x);
    const float refH = Positive(referenceResolution.y, DEFAULT_REFERENCE_RESOLUTION.y);
    const float w = Positive(screenPixels.x, 1.f);
    const float h = Positive(screenPixels.y, 1.f);
    const float weight = std::isfinite(matchWidthOrHeight) ? Clamp01(matchWidthOrHeight) : 0.f;
    const double logW = std::log2(static_cast<double>(w) / refW);
    const double logH = std::log2(static_cast<double>(h) / refH);
    // With the default reference, a 2160 x 2340 screen and weight 0.25, logW is 1 and logH is 0,
    // so the result is 2^0.75, about 1.68.
    return static_cast<float>(std::exp2(logW + (logH - logW) * weight));
}

} // namespace tw
