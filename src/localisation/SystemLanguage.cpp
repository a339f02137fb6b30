#include "localisation/SystemLanguage.h"

#include <array>
#include <utility>

namespace tw {

namespace {

constexpr std::array<std::string_view, 43> NAMES = {
    "Afrikaans",
    "Arabic",
    "Basque",
    "Belarusian",
    "Bulgarian",
    "Catalan",
    "Chinese",
    "Czech",
    "Danish",
    "Dutch",
    "English",
    "Estonian",
    "Faroese",
    "Finnish",
    "French",
    "German",
    "Greek",
    "Hebrew",
    "Hungarian",
    "Icelandic",
    "Indonesian",
    "Italian",
    "Japanese",
    "Korean",
    "Latvian",
    "Lithuanian",
    "Norwegian",
    "Polish",
    "Portuguese",
    "Romanian",
    "Russian",
    "SerboCroatian",
    "Slovak",
    "Slovenian",
    "Spanish",
    "Swedish",
    "Thai",
    "Turkish",
    "Ukrainian",
    "Vietnamese",
    "ChineseSimplified",
    "ChineseTraditional",
    "Unknown",
};
static_assert(NAMES[static_cast<int>(SystemLanguage::English)] == "English");
static_assert(NAMES[static_cast<int>(SystemLanguage::Polish)] == "Polish");
static_assert(NAMES.size() == static_cast<std::size_t>(SystemLanguage::Unknown) + 1);

constexpr std::pair<std::string_view, SystemLanguage> ALIASES[] = {
    {"Serbian", SystemLanguage::SerboCroatian},
    {"Croatian", SystemLanguage::SerboCroatian},
    {"Serbo-Croatian", SystemLanguage::SerboCroatian},
};

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

} // namespace

std::string_view ToString(SystemLanguage language) {
    const auto i = static_cast<std::size_t>(language);
    return i < NAMES.size() ? NAMES[i] : NAMES.back();
}

SystemLanguage SystemLanguageFromName(std::string_view name) {
    for (std::size_t i = 0; i < NAMES.size(); ++i)
        if (SameLetters(NAMES[i], name)) return static_cast<SystemLanguage>(i);
    for (const auto& [alias, language] : ALIASES)
        if (SameLetters(alias, name)) return language;
    return SystemLanguage::Unknown;
}

} // namespace tw
