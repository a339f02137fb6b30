#include "engine/scene/Ease.h"

namespace tw {

namespace {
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
