#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <fmt/args.h>
#include <fmt/format.h>

#include "core/Singleton.h"
#include "localisation/IniReader.h"
#include "localisation/SystemLanguage.h"

namespace tw {

// The string tables: when created, resolves the game language from the device, loads that
// language's table ("Languages/Strings_<Language>", INI layout, one section per text with key
// "text") and from then on answers lookups by section name.
//
// Because every line of the table is trimmed, a value can neither begin nor end with a space:
// the lookups turn "^" into a space and "#" into a line break (see each one). There is no
// escape, so a text shown through them cannot show those characters themselves.
class LanguageController : public Singleton<LanguageController> {
public:
    static constexpr std::string_view LANGUAGE_DIRECTIORY = "Languages/";
    static constexpr std::string_view LANGUAGE_FILE_PREFIX = "Strings_";
    static constexpr std::string_view LANGUAGE_KEY = "text";

    // The value of key "text" in the section, unchanged; empty when there is none.
    std::string GetString(std::string_view sectionName) const;
    // With every "#" a line break.
    std::string GetStringWithNewLines(std::string_view sectionName) const;
    // With every "^" a space.
    std::string GetStringWithSpaces(std::string_view sectionName) const;
    // With every "#" a line break, then every "^" a space.
    std::string GetStringWithNewLinesAndSpaces(std::string_view sectionName) const;
    // With every "<br>" a line break.
    std::string GetRichString(std::string_view sectionName) const;
    // GetStringWithNewLinesAndSpaces used as a pattern: "{0}", "{1}", ... stand for the
    // variables in order, "{{" and "}}" for single braces. A malformed pattern or a
    // placeholder beyond the last variable throws fmt::format_error.
    std::string GetStringFormat(std::string_view sectionName,
                                const fmt::dynamic_format_arg_store<fmt::format_context>& variables) const;

    // GetStringFormat with these texts for "{0}", "{1}", ...; a section that is no pattern
    // gives its text as it stands (logged), never an exception.
    std::string Format(std::string_view sectionName, std::initializer_list<std::string> values) const;

    SystemLanguage GetSystemLanguage() const { return gameLanguage; }
    int GetSystemLanguageAsInt() const { return static_cast<int>(gameLanguage); }
    const std::string& GetSystemLanguageAsString() const { return gameLanguageString; }

    // Shows the interface in `lang` (English or Polish) from now on; texts already shown keep
    // theirs. The question banks and other device-language readers keep the device's language.
    void ForceLanguage(SystemLanguage lang);

    // The player chose a language in the options (English, Polish, or Unknown for the
    // device's): the game language (question decks, how-to-play, consent text), the string
    // table and every localised text in the scene follow at once.
    void ApplyChosenLanguage(SystemLanguage choice);

    // The language setting's value for a language ("Device" for Unknown), and back.
    static std::string SettingFor(SystemLanguage choice);
    static SystemLanguage ChoiceFromSetting(std::string_view setting);

    static void BindMethods();

    // Checks the game's own string tables, one per language it speaks, as the start checks
    // the templates: each must be there and readable, within the reader's limit, UTF-8 text,
    // with a non-empty text in every section, and with the sections of the others and those
    // of `required` (the ones the code names). "" when they are sound, else the file and what
    // is wrong. A missing table still reads as an empty one for every other caller.
    static std::string CheckShippedTables(std::span<const std::string_view> required);

protected:
    void Awake() override;
    // Reports a text that came out empty (or a single space), for callers that want to know.
    void TestValueForEmptyString(std::string_view valueToTest, std::string_view sectionName) const;

private:
    SystemLanguage gameLanguage = SystemLanguage::Unknown;
    std::string gameLanguageString;
    std::unique_ptr<IniReader> languageFile;

    void InitializeGameLanguage();
    void InitializeGameLanguageData();
    std::string Read(std::string_view sectionName) const;
};

} // namespace tw
