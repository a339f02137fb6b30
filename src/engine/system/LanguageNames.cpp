#include "engine/system/LanguageNames.h"

#include <array>
#include <cctype>
#include <utility>

namespace tw {

namespace {

// The languages a phone is commonly set to, named as the game's language selection expects.
constexpr std::array<std::pair<std::string_view, std::string_view>, 48> LANGUAGES{{
    {"af", "Afrikaans"}, {"ar", "Arabic"},     {"be", "Belarusian"}, {"bg", "Bulgarian"}, {"ca", "Catalan"},
    {"cs", "Czech"},     {"da", "Danish"},     {"de", "German"},     {"el", "Greek"},     {"en", "English"},
    {"es", "Spanish"},   {"et", "Estonian"},   {"eu", "Basque"},     {"fa", "Persian"},   {"fi", "Finnish"},
    {"fo", "Faroese"},   {"fr", "French"},     {"ga", "Irish"},      {"he", "Hebrew"},    {"hi", "Hindi"},
    {"hr", "Croatian"},  {"hu", "Hungarian"},  {"id", "Indonesian"}, {"is", "Icelandic"}, {"it", "Italian"},
    {"ja", "Japanese"},  {"ko", "Korean"},     {"lt", "Lithuanian"}, {"lv", "Latvian"},   {"ms", "Malay"},
    {"mt", "Maltese"},   {"nb", "Norwegian"},  {"nl", "Dutch"},      {"nn", "Norwegian"}, {"no", "Norwegian"},
    {"pl", "Polish"},    {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},   {"sk", "Slovak"},
    {"sl", "Slovenian"}, {"sr", "Serbian"},    {"sv", "Swedish"},    {"th", "Thai"},      {"tr", "Turkish"},
    {"uk", "Ukrainian"}, {"vi", "Vietnamese"}, {"zh", "Chinese"},
}};

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

std::string LanguageNameFromCode(std::string_view code) {
    const std::size_t cut = code.find_first_of("_-.@");
    if (cut != std::string_view::npos) code = code.substr(0, cut);
    if (code.size() != 2) return {};
    for (const auto& [c, name] : LANGUAGES)
        if (EqualNoCase(c, code)) return std::string(name);
    return {};
}

std::string CanonicalLanguageName(std::string_view name) {
    for (const auto& [c, n] : LANGUAGES)
        if (EqualNoCase(n, name)) return std::string(n);
    return {};
}

} // namespace tw
