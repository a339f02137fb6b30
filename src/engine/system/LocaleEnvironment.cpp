/*
 * Turns locale variables into a language, a region and the name of the variable that decided.
 * LocaleEnvironmentOfProcess copies them into a map, and LocalePreferenceFromEnvironment works on
 * such a map alone, so it gives the same answer for a made-up environment. It settles the locale
 * first, because a C locale ends the search before LANGUAGE is looked at, and reads LANGUAGE items
 * with the same parser as the locale.
 */
#include "engine/system/LocaleEnvironment.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "engine/system/LanguageNames.h"

namespace tw {

namespace {

struct Entry {
    std::string language;
    std::optional<std::string> territory;
};

bool AllLetters(std::string_view s) {
    if (s.empty()) return false;
    // Unsigned, because std::isalpha is undefined for a negative char, which a UTF-8 byte can be.
    for (unsigned char c : s)
        if (!std::isalpha(c)) return false;
    return true;
}

bool AllAlnum(std::string_view s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!std::isalnum(c)) return false;
    return true;
}

// "pl_PL.UTF-8@euro" -> pl, PL. Nothing for C, POSIX and what is not a locale name (a path,
// digits for a language).
std::optional<Entry> ReadEntry(std::string_view text) {
    const std::size_t languageEnd = text.find_first_of("_.@");
    const std::string_view language = text.substr(0, languageEnd);
    if (language == "C" || language == "POSIX") return std::nullopt;
    if (!AllLetters(language) || language.size() > 8) return std::nullopt;
    Entry entry{std::string(language), std::nullopt};
    if (languageEnd != std::string_view::npos && text[languageEnd] == '_') {
        const std::string_view rest = text.substr(languageEnd + 1);
        const std::string_view territory = rest.substr(0, rest.find_first_of(".@"));
        // A malformed territory is dropped but the language stays: "pl_" gives pl with no
        // territory.
        if (AllAlnum(territory)) entry.territory = std::string(territory);
    }
    return entry;
}

// The locale's name is C (or POSIX): C.UTF-8 is the C locale in UTF-8 too.
bool IsCLocale(std::string_view locale) {
    const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
    return name == "C" || name == "POSIX";
}

// Treats an empty variable like an unset one. The pointer leads into `env`, so it is good only
// while that map is unchanged.
const std::string* Get(const Environment& env, const char* name) {
    const auto it = env.find(name);
    return it == env.end() || it->second.empty() ? nullptr : &it->second;
}

} // namespace

LocalePreference LocalePreferenceFromEnvironment(const Environment& env, const std::vector<std::string>& spoken) {
    const char* localeSource = nullptr;
    const std::string* locale = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if ((locale = Get(env, name))) {
            localeSource = name;
            break;
        }
    // No locale at all is the C locale; C takes no language list (its messages are the
    // program's own, and so are ours: English).
    if (!locale || IsCLocale(*locale)) return {};

    const std::optional<Entry> fromLocale = ReadEntry(*locale);
    if (const std::string* list = Get(env, "LANGUAGE")) {
        std::optional<Entry> firstKnown, firstSpoken;
        std::string_view rest = *list;
        // With `spoken` holding only "Polish", "de:pl" sets firstKnown to de, goes on, and ends
        // with firstSpoken at pl.
        while (!rest.empty() && !firstSpoken) {
            const std::size_t colon = rest.find(':');
            const std::string_view item = rest.substr(0, colon);
            // The last item has no colon; npos + 1 would wrap to 0 and read the same item forever.
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
            const std::optional<Entry> entry = ReadEntry(item);
            if (!entry) continue;
            const std::string name = LanguageNameFromCode(entry->language);
            if (name.empty()) continue;
            if (!firstKnown) firstKnown = entry;
            if (std::find(spoken.begin(), spoken.end(), name) != spoken.end()) firstSpoken = entry;
        }
        if (const std::optional<Entry>& chosen = firstSpoken ? firstSpoken : firstKnown) {
            LocalePreference p{chosen->language, chosen->territory, "LANGUAGE"};
            // LANGUAGE "pl" with LANG "de_DE" gives pl with region DE.
            if (!p.region && fromLocale) p.region = fromLocale->territory;
            return p;
        }
    }
    // A locale that is set but unreadable, such as a path, still let LANGUAGE decide above.
    if (!fromLocale) return {};
    return {fromLocale->language, fromLocale->territory, localeSource};
}

Environment LocaleEnvironmentOfProcess() {
    Environment env;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name)) env[name] = value;
    return env;
}

} // namespace tw
