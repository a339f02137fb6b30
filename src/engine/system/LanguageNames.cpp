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

bool IsAsciiLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiAlnum(unsigned char c) {
    return IsAsciiLetter(c) || (c >= '0' && c <= '9');
}

// A run of 1 to 8 ASCII letters or digits; a codeset may be up to 16 long, with hyphens ("UTF-8").
bool IsPart(std::string_view s, bool hyphens = false) {
    if (s.empty() || s.size() > 16) return false;
    for (unsigned char c : s)
        if (!IsAsciiAlnum(c) && !(hyphens && c == '-')) return false;
    return hyphens || s.size() <= 8;
}

// The length of the UTF-8 sequence of a letter outside ASCII starting at s[i]; 0 when the bytes
// there are not a well-formed sequence.
std::size_t NonAsciiLetter(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (length == 0 || i + length > s.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return length;
}

} // namespace

bool IsLanguageCodeForm(std::string_view text) {
    if (text.size() > 40) return false;
    if (const std::size_t at = text.find('@'); at != std::string_view::npos) {
        if (!IsPart(text.substr(at + 1))) return false;
        text = text.substr(0, at);
    }
    if (const std::size_t dot = text.find('.'); dot != std::string_view::npos) {
        if (!IsPart(text.substr(dot + 1), true)) return false;
        text = text.substr(0, dot);
    }
    const std::size_t cut = text.find_first_of("_-");
    const std::string_view language = text.substr(0, cut);
    if (language.size() < 2 || language.size() > 3) return false;
    for (unsigned char c : language)
        if (!IsAsciiLetter(c)) return false;
    // The rest: a separator before each part.
    std::string_view rest = cut == std::string_view::npos ? std::string_view{} : text.substr(cut);
    while (!rest.empty()) {
        rest.remove_prefix(1);
        const std::size_t next = rest.find_first_of("_-");
        if (!IsPart(rest.substr(0, next))) return false;
        rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next);
    }
    return true;
}

bool IsLanguageNameForm(std::string_view text) {
    if (text.size() < 3 || text.size() > 40) return false;
    std::size_t letters = 0;
    bool afterHyphen = true; // no hyphen first
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '-') {
            if (afterHyphen) return false;
            afterHyphen = true;
            ++i;
            continue;
        }
        std::size_t n = IsAsciiLetter(c) ? 1 : NonAsciiLetter(text, i);
        if (n == 0) return false;
        i += n;
        ++letters;
        afterHyphen = false;
    }
    return !afterHyphen && letters >= 2;
}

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
