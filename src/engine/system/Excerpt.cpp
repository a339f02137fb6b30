/*
 * Makes outside text fit for a one-line message by cutting it and masking control characters;
 * Quoted adds quotes and the size to what Shortened returns.
 */
#include "engine/system/Excerpt.h"

namespace tw {

std::string Shortened(std::string_view text, std::size_t limit) {
    const bool cut = text.size() > limit;
    // With limit 2, "aé" (61 C3 A9) would split at A9, so end drops to 1 and "a..." results.
    std::size_t end = cut ? limit : text.size();
    // Back to the start of a character: continuation bytes are 10xxxxxx.
    if (cut)
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
    std::string shown;
    shown.reserve(end + 3);
    for (std::size_t i = 0; i < end; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        shown += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
    }
    if (cut) shown += "...";
    return shown;
}

std::string Quoted(std::string_view text, std::size_t limit) {
    std::string quoted = "'" + Shortened(text, limit) + "'";
    if (text.size() > limit) quoted += " (" + std::to_string(text.size()) + " bytes)";
    return quoted;
}

} // namespace tw
