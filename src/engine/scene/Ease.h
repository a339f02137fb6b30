#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string_view>

#include "engine/system/NumberText.h"

namespace tw {

// Easing curves: pure functions of t on 0..1 with f(0) = 0 and f(1) = 1.
enum class Ease { Linear, OutQuad, OutExpo, OutSine, InSine };

namespace detail {
// 2^x for x in [-126, 0], with a relative error below 2e-6: splits off the nearest
// integer and evaluates 2^f, |f| <= 0.5, by its Taylor series. Tweens evaluate easeOutExpo for
// thousands of values a frame, and libm's exp2f was most of the cost.
inline float Exp2NonPositive(float x) {
    // Round to nearest by truncation (x is not positive); avoids a libm call.
    const auto n = static_cast<float>(static_cast<std::int32_t>(x - 0.5f));
    const float f = (x - n) * std::numbers::ln2_v<float>;
    const float p = 1.f + f * (1.f + f * (0.5f + f * (1.f / 6.f + f * (1.f / 24.f + f * (1.f / 120.f)))));
    const auto bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(n) + 127) << 23;
    return p * BitCast<float>(bits);
}
} // namespace detail

inline float Evaluate(Ease ease, float t) {
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    constexpr float halfPi = std::numbers::pi_v<float> / 2.f;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::OutQuad:
        return t * (2.f - t);
    case Ease::OutExpo:
        return 1.f - detail::Exp2NonPositive(-10.f * t);
    case Ease::OutSine:
        return std::sin(t * halfPi);
    case Ease::InSine:
        return 1.f - std::cos(t * halfPi);
    }
    return t;
}

std::string_view ToString(Ease ease);
// "linear", "easeOutQuad", "easeOutExpo", "easeOutSine", "easeInSine".
std::optional<Ease> ParseEase(std::string_view name);

} // namespace tw
