#include "engine/system/NumberText.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <string>
#include <system_error>

namespace tw {

// libstdc++ (and newer libc++) convert floating-point numbers with <charconv>; libc++ 13 only
// declares them deleted. Its fallbacks go through the classic locale, so a locale set by
// someone else never turns "0.5" into 0.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define TWINSAY_FLOAT_CHARCONV 0
#else
#define TWINSAY_FLOAT_CHARCONV 1
#endif

bool ParseDecimal(std::string_view text, double& out) {
    if (text.empty()) return false;
#if TWINSAY_FLOAT_CHARCONV
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || p != end) return false;
    out = value;
    return true;
#else
    // from_chars takes no "+", no hexadecimal, no "inf"/"nan" words: refuse what it refuses.
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E')) return false;
    if (text.front() == '.' && text.size() == 1) return false;
    std::istringstream in{std::string(text)};
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    if (in.fail() || in.peek() != std::char_traits<char>::eof()) return false;
    out = value;
    return true;
#endif
}

double ShortestDecimal(float value) {
#if TWINSAY_FLOAT_CHARCONV
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return static_cast<double>(value);
    double shortest = 0.0;
    std::from_chars(buffer, end, shortest);
    return shortest;
#else
    // The fewest significant digits that read back as the same float; 9 always do.
    for (int digits = 1; digits <= 9; ++digits) {
        std::ostringstream outText;
        outText.imbue(std::locale::classic());
        outText.precision(digits);
        outText << static_cast<double>(value);
        double back = 0.0;
        if (ParseDecimal(outText.str(), back) && static_cast<float>(back) == value) return back;
    }
    return static_cast<double>(value);
#endif
}

} // namespace tw
