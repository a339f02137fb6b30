#include "localisation/LanguageController.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "core/GameSettings.h"
#include "engine/scene/Engine.h"
#include "engine/system/Log.h"
#include "engine/system/Resources.h"
#include "engine/templates/ClassBuilder.h"
#include "localisation/GameLanguage.h"
#include "localisation/GetTranslatedText.h"

namespace tw {

namespace {

// Replaces every occurrence of `from` (not empty) in `text`.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

void LanguageController::BindMethods() {
    Registry::Class<LanguageController>("LanguageController");
}

void LanguageController::Awake() {
    // The language chosen in the options stands in for the device's from the start.
    if (const GameSettings* settings = GameSettings::instance())
        GameLanguage::chosenLanguage = ChoiceFromSetting(settings->language);
    InitializeGameLanguage();
    InitializeGameLanguageData();
}

void LanguageController::InitializeGameLanguage() {
    gameLanguage = GameLanguage::GetSystemLanguageForDevice();
    gameLanguageString = std::string(ToString(gameLanguage));
    Log::Info("Język w którym wyświetlamy teksty: " + gameLanguageString);
}

void LanguageController::InitializeGameLanguageData() {
    if (languageFile) {
        languageFile->Close();
        languageFile.reset();
    }
    std::string path(LANGUAGE_DIRECTIORY);
    path += LANGUAGE_FILE_PREFIX;
    path += gameLanguageString;
    languageFile = std::make_unique<IniReader>();
    // A table over the reader's limit is refused whole: say so once, naming the file, rather
    // than leave every label blank without a word.
    if (const auto file = Resources::Locate(path)) {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(*file, ec);
        if (!ec && size > IniReader::MAX_TEXT_BYTES) {
            Log::Error("[Language] The string table " + file->string() + " is " + std::to_string(size) +
                       " bytes, over the limit of " + std::to_string(IniReader::MAX_TEXT_BYTES) + " bytes (" +
                       std::to_string(IniReader::MAX_TEXT_BYTES >> 20) +
                       " MiB): it is not read, and every text of the game is blank");
            languageFile->Open({});
            return;
        }
    }
    // A missing table is no error: every lookup then gives the empty text.
    const std::optional<std::string> text = Resources::LoadText(path, IniReader::MAX_TEXT_BYTES);
    languageFile->Open(text ? *text : std::string_view{});
}

void LanguageController::ForceLanguage(SystemLanguage lang) {
    if (std::find(GameLanguage::availableLanguages.begin(), GameLanguage::availableLanguages.end(), lang) ==
        GameLanguage::availableLanguages.end()) {
        Log::Warning("GRA NIE WSPIERA TEGO JEZYKA");
        return;
    }
    gameLanguage = lang;
    gameLanguageString = std::string(ToString(lang));
    Log::Info("Język w którym wyświetlamy teksty: " + gameLanguageString);
    InitializeGameLanguageData();
}

std::string LanguageController::SettingFor(SystemLanguage choice) {
    return GameLanguage::IsAvailable(choice) ? std::string(ToString(choice))
                                             : std::string(GameSettings::LANGUAGE_DEVICE);
}

SystemLanguage LanguageController::ChoiceFromSetting(std::string_view setting) {
    const SystemLanguage language = SystemLanguageFromName(std::string(setting));
    return GameLanguage::IsAvailable(language) ? language : SystemLanguage::Unknown;
}

void LanguageController::ApplyChosenLanguage(SystemLanguage choice) {
    ForceLanguage(GameLanguage::ApplyChosenLanguage(choice));
    // Texts already on screen were filled from the old table.
    std::vector<GetTranslatedText*> texts;
    Owner()->GetEngine().FindAll(texts);
    for (GetTranslatedText* text : texts)
        text->SetPanelText();
}

std::string LanguageController::Read(std::string_view sectionName) const {
    return languageFile ? languageFile->ReadValue(sectionName, LANGUAGE_KEY, "") : std::string();
}

std::string LanguageController::GetString(std::string_view sectionName) const {
    try {
        return Read(sectionName);
    } catch (const std::exception&) {
        Log::Error("Error occurred while geting localized string");
        return {};
    }
}

std::string LanguageController::GetStringWithNewLines(std::string_view sectionName) const {
    try {
        std::string text = GetString(sectionName);
        ReplaceAll(text, "#", "\n");
        return text;
    } catch (const std::exception&) {
        Log::Error("Error occurred while geting localized string with new line characters");
        return {};
    }
}

std::string LanguageController::GetStringWithSpaces(std::string_view sectionName) const {
    try {
        std::string text = GetString(sectionName);
        ReplaceAll(text, "^", " ");
        return text;
    } catch (const std::exception&) {
        Log::Error("Error occurred while geting localized string with space characters");
        return {};
    }
}

std::string LanguageController::GetStringWithNewLinesAndSpaces(std::string_view sectionName) const {
    try {
        std::string text = GetString(sectionName);
        ReplaceAll(text, "#", "\n");
        ReplaceAll(text, "^", " ");
        return text;
    } catch (const std::exception&) {
        Log::Error("Error occurred while geting localized string with new line and space characters");
        return {};
    }
}

std::string LanguageController::GetRichString(std::string_view sectionName) const {
    std::string text = GetString(sectionName);
    ReplaceAll(text, "<br>", "\n");
    return text;
}

std::string LanguageController::GetStringFormat(
    std::string_view sectionName, const fmt::dynamic_format_arg_store<fmt::format_context>& variables) const {
    const std::string pattern = GetStringWithNewLinesAndSpaces(sectionName);
    return fmt::vformat(pattern, variables);
}

void LanguageController::TestValueForEmptyString(std::string_view valueToTest,
                                                 std::string_view sectionName) const {
    if (valueToTest.empty() || valueToTest == " ")
        Log::Warning("MISSING LANG: sectionName=" + std::string(sectionName) + " -> " +
                     std::string(valueToTest));
}

} // namespace tw
