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

} // namespace tw
