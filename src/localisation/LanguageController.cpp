#include "localisation/LanguageController.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <system_error>

#include "core/GameSettings.h"
#include "engine/scene/Engine.h"
#include "engine/system/Files.h"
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

// The offset of the first byte of `text` that breaks UTF-8, or npos when it is all UTF-8.
std::size_t FirstNonUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            cp = c & 0x07;
        } else {
            return i;
        }
        if (i + length > text.size()) return i;
        for (std::size_t k = 1; k < length; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return i;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += length;
    }
    return std::string_view::npos;
}

} // namespace

std::string LanguageController::CheckShippedTables(std::span<const std::string_view> required) {
    struct Table {
        std::string file;
        IniReader reader;
    };
    std::vector<Table> tables;
    for (const SystemLanguage language : GameLanguage::availableLanguages) {
        std::string path(LANGUAGE_DIRECTIORY);
        path += LANGUAGE_FILE_PREFIX;
        path += ToString(language);
        const std::filesystem::path file = Resources::Locate(path).value_or(
            Resources::Root() / (path + std::string(Resources::TEXT_EXTENSIONS[0])));
        const std::string name = file.string();
        auto broken = [&](const std::string& what) { return "broken string table " + name + ": " + what; };
        const files::ReadResult read = files::ReadWholeChecked(file, IniReader::MAX_TEXT_BYTES);
        switch (read.status) {
        case files::ReadResult::Status::Missing:
            return broken("no such file");
        case files::ReadResult::Status::Failed:
            return broken("cannot be read (" +
                          (read.error.empty() ? std::string("out of memory") : read.error) + ")");
        case files::ReadResult::Status::TooLarge:
            return broken("over the limit of " + std::to_string(IniReader::MAX_TEXT_BYTES) + " bytes");
        case files::ReadResult::Status::Read:
            break;
        }
        if (const std::size_t at = FirstNonUtf8(read.content); at != std::string_view::npos)
            return broken("not UTF-8 text (byte " + std::to_string(at) + ")");
        Table table{name, {}};
        table.reader.Open(read.content);
        if (table.reader.SectionNames().empty()) return broken("no section");
        for (const std::string& section : table.reader.SectionNames())
            if (table.reader.ReadValue(section, LANGUAGE_KEY, "").empty())
                return broken("the section [" + section + "] has no " + std::string(LANGUAGE_KEY) +
                              " (or an empty one)");
        tables.push_back(std::move(table));
    }
    // A section one table has and another lacks is a label left blank in one language.
    for (const Table& table : tables)
        for (const Table& other : tables)
            for (const std::string& section : other.reader.SectionNames())
                if (table.reader.KeysOf(section).empty())
                    return "broken string table " + table.file + ": no section [" + section + "], which " +
                           std::filesystem::path(other.file).filename().string() + " has";
    for (const Table& table : tables)
        for (const std::string_view section : required)
            if (table.reader.KeysOf(section).empty())
                return "broken string table " + table.file + ": no section [" + std::string(section) + "]";
    return {};
}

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

std::string LanguageController::Format(std::string_view sectionName,
                                       std::initializer_list<std::string> values) const {
    fmt::dynamic_format_arg_store<fmt::format_context> args;
    for (const std::string& v : values)
        args.push_back(v);
    try {
        return GetStringFormat(sectionName, args);
    } catch (const fmt::format_error&) {
        Log::Error("[Language] The text " + std::string(sectionName) + " is not a pattern");
        return GetStringWithNewLinesAndSpaces(sectionName);
    }
}

void LanguageController::TestValueForEmptyString(std::string_view valueToTest,
                                                 std::string_view sectionName) const {
    if (valueToTest.empty() || valueToTest == " ")
        Log::Warning("MISSING LANG: sectionName=" + std::string(sectionName) + " -> " +
                     std::string(valueToTest));
}

} // namespace tw
