#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tw {

// The language and region a desktop user asked for through the locale variables, read the
// way gettext reads them for messages:
//  - the locale is the first of LC_ALL, LC_MESSAGES, LANG that is set and not empty;
//  - unless that locale is C or POSIX (or C.<codeset>, or none is set at all), LANGUAGE, a
//    list separated by colons, comes first: as gettext takes the first entry it has messages
//    for, its first entry in a language of `spoken` (English names) wins; when none is, or
//    `spoken` is empty, its first entry that names a language in the table of LanguageNames;
//  - otherwise the locale gives the language.
// An entry reads language[_TERRITORY][.codeset][@modifier]. The region is the territory of
// the entry that gave the language; a LANGUAGE entry without one takes the locale's.
struct LocalePreference {
    std::string languageCode;          // as written: "pl", "en", "" for no preference
    std::optional<std::string> region; // as written: "PL"; none when no entry names one
    std::string source;                // the variable the language came from, for the log
};

using Environment = std::map<std::string, std::string>;

LocalePreference LocalePreferenceFromEnvironment(const Environment& env,
                                                 const std::vector<std::string>& spoken = {});
// The four variables above as this process sees them (unset ones are left out).
Environment LocaleEnvironmentOfProcess();

} // namespace tw
