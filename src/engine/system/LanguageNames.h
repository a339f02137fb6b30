#pragma once

#include <string>
#include <string_view>

namespace tw {

// The English name of a language from its two-letter ISO 639-1 code ("pl" -> "Polish"),
// ignoring case and any region part ("pt_BR", "en-GB"). "" for a code not in the table.
std::string LanguageNameFromCode(std::string_view code);
// The table's spelling of a language name given in any case ("polish" -> "Polish"); "" when the
// name is not in the table.
std::string CanonicalLanguageName(std::string_view name);

// Whether `text` is written as a language code: two or three letters, then optionally parts of
// 1 to 8 letters or digits after '_' or '-' ("pt_BR", "zh-Hant-TW"), a codeset after '.'
// ("ja.UTF-8") and a modifier after '@' ("sr_RS@latin"). Known or not.
bool IsLanguageCodeForm(std::string_view text);
// Whether `text` is written as a language's name: 3 to 40 letters (a letter outside ASCII
// counts, in UTF-8), with single hyphens between them ("Serbo-Croatian"). Known or not.
bool IsLanguageNameForm(std::string_view text);

} // namespace tw
