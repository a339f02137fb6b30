/*
 * Turns linear progress into eased progress and converts curves to and from their names through
 * one shared table, so both directions agree.
 */
#include "platform/Ease.h"

#include <cmath>
#include <numbers>

namespace tw {

float Evaluate(Ease ease, float t) {
    // The early returns also make the ends exact: OutExpo's formula gives about 0.999 at t = 1.
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    constexpr float halfPi = std::numbers::pi_v<float> / 2.f;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::OutQuad: return t * (2.f - t);
    case Ease::OutExpo: return 1.f - std::exp2(-10.f * t);
    case Ease::OutSine: return std::sin(t * halfPi);
    case Ease::InSine: return 1.f - std::cos(t * halfPi);
    }
    return t;
}

namespace {
// A curve left out here is reported as "linear" by ToString.
constexpr std::pair<Ease, std::string_view> kNames[] = {
    {Ease::Linear, "linear"},       {Ease::OutQuad, "easeOutQuad"}, {Ease::OutExpo, "easeOutExpo"},
    {Ease::OutSine, "easeOutSine"}, {Ease::InSine, "easeInSine"},
};
}

std::string_view ToString(Ease ease) {
    for (auto [e, n] : kNames)
        if (e == ease) return n;
    return "linear";
}

std::optional<Ease> ParseEase(std::string_view name) {
    for (auto [e, n] : kNames)
        if (n == name) return e;
    return std::nullopt;
}

} // namespace tw
