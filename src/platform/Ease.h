#pragma once

#include <optional>
#include <string_view>

namespace tw {

// Easing curves: pure functions of t on 0..1 with f(0) = 0 and f(1) = 1.
enum class Ease { Linear, OutQuad, OutExpo, OutSine, InSine };

float Evaluate(Ease ease, float t);
std::string_view ToString(Ease ease);
// "linear", "easeOutQuad", "easeOutExpo", "easeOutSine", "easeInSine".
std::optional<Ease> ParseEase(std::string_view name);

} // namespace tw
