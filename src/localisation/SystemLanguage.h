#pragma once

#include <cstdint>
#include <string_view>

namespace tw {

// The device's user-interface language, language only (every English variant is English).
// The numbers are fixed once and for all (English 10, Polish 27) because the game reports
// them (LanguageController::GetSystemLanguageAsInt); the first value is neither of the game's
// languages, so a language not yet resolved is never mistaken for one.
enum class SystemLanguage : std::int32_t {
    Afrikaans = 0,
    Arabic = 1,
    Basque = 2,
    Belarusian = 3,
    Bulgarian = 4,
    Catalan = 5,
    Chinese = 6,
    Czech = 7,
    Danish = 8,
    Dutch = 9,
    English = 10,
    Estonian = 11,
    Faroese = 12,
    Finnish = 13,
    French = 14,
    German = 15,
    Greek = 16,
    Hebrew = 17,
    Hungarian = 18,
    Icelandic = 19,
    Indonesian = 20,
    Italian = 21,
    Japanese = 22,
    Korean = 23,
    Latvian = 24,
    Lithuanian = 25,
    Norwegian = 26,
    Polish = 27,
    Portuguese = 28,
    Romanian = 29,
    Russian = 30,
    SerboCroatian = 31,
    Slovak = 32,
    Slovenian = 33,
    Spanish = 34,
    Swedish = 35,
    Thai = 36,
    Turkish = 37,
    Ukrainian = 38,
    Vietnamese = 39,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
    Unknown = 42,
};

// The text form: the language's English name as written above ("English", "Polish").
std::string_view ToString(SystemLanguage language);
// The language of an English name as a device reports it, in any letter case; "Serbian" and
// "Croatian" are SerboCroatian. Unknown for anything else, "" included.
SystemLanguage SystemLanguageFromName(std::string_view name);

} // namespace tw
