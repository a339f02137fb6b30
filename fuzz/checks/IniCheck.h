#pragma once

// The string tables' reader: any text parses; every section it found answers every lookup, in
// the reader and through the language controller; and the table, written back in INI layout,
// reads back as the same table.

#include <fmt/args.h>
#include <fmt/format.h>

#include <fstream>
#include <optional>
#include <set>

#include "Common.h"
#include "engine/scene/Engine.h"
#include "engine/system/Device.h"
#include "engine/system/Resources.h"
#include "localisation/GameLanguage.h"
#include "localisation/IniReader.h"
#include "localisation/LanguageController.h"

namespace tw::fuzz {

class IniCheck {
public:
    IniCheck() : scratch("ini") {
        std::filesystem::create_directories(scratch.path / "Languages");
        Resources::SetRoot(scratch.path);
        device.language = "English";
        Device::SetCurrent(&device);
        LanguageController::ResetForTests();
        GameLanguage::ResetForTests();
        engine.emplace();
        controller = LanguageController::instance();
    }
    ~IniCheck() {
        engine.reset();
        LanguageController::ResetForTests();
        GameLanguage::ResetForTests();
        Device::SetCurrent(nullptr);
        Resources::SetRoot(TWINSAY_SOURCE_ASSETS);
    }
    IniCheck(const IniCheck&) = delete;
    IniCheck& operator=(const IniCheck&) = delete;

    std::string operator()(std::string_view text) {
        if (!controller) return "no language controller";
        IniReader reader;
        if (!reader.Open(text)) {
            if (text.size() <= IniReader::MAX_TEXT_BYTES) return "a text within the limit was refused";
            return reader.SectionNames().empty() && !reader.IsOpen() ? "" : "a refused text left a table";
        }
        if (std::string f = CheckTable(reader); !f.empty()) return f;

        // The table written back reads back the same.
        std::string written;
        for (const std::string& section : reader.SectionNames()) {
            written += "[" + section + "]\n";
            for (const std::string& key : reader.KeysOf(section))
                written += key + "=" + reader.ReadValue(section, key, "") + "\n";
        }
        IniReader again;
        again.Open(written);
        if (again.SectionNames() != reader.SectionNames()) return "the sections change when written back";
        for (const std::string& section : reader.SectionNames()) {
            if (again.KeysOf(section) != reader.KeysOf(section))
                return "the keys of [" + section + "] change when written back";
            for (const std::string& key : reader.KeysOf(section))
                if (again.ReadValue(section, key, "\n") != reader.ReadValue(section, key, "\n"))
                    return "the value of [" + section + "] " + key + " changes when written back";
        }

        // The same text as the game's string table: every lookup of every section.
        {
            std::ofstream out(scratch.path / "Languages" / "Strings_English.ini",
                              std::ios::binary | std::ios::trunc);
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
        }
        controller->ForceLanguage(SystemLanguage::English);
        fmt::dynamic_format_arg_store<fmt::format_context> variables;
        variables.push_back(std::string("first"));
        variables.push_back(42);
        for (const std::string& section : reader.SectionNames()) {
            const std::string value = reader.ReadValue(section, LanguageController::LANGUAGE_KEY, "");
            if (controller->GetString(section) != value)
                return "the controller's text of " + Quote(section) + " is not the table's";
            (void)controller->GetStringWithSpaces(section);
            (void)controller->GetStringWithNewLines(section);
            (void)controller->GetStringWithNewLinesAndSpaces(section);
            (void)controller->GetRichString(section);
            try {
                (void)controller->GetStringFormat(section, variables);
            } catch (const fmt::format_error&) {
                // A malformed pattern: documented to throw this, and only this.
            }
        }
        return {};
    }

private:
    static std::string CheckTable(const IniReader& reader) {
        const auto& names = reader.SectionNames();
        std::set<std::string> unique(names.begin(), names.end());
        if (unique.size() != names.size()) return "a section is listed twice";
        for (const std::string& section : names) {
            if (section.empty()) return "an empty section name";
            if (section.find_first_of("\r\n") != std::string::npos)
                return "a section name holds a line break";
            const std::vector<std::string> keys = reader.KeysOf(section);
            std::set<std::string> uniqueKeys(keys.begin(), keys.end());
            if (uniqueKeys.size() != keys.size()) return "a key of " + Quote(section) + " is listed twice";
            for (const std::string& key : keys) {
                if (key.empty() || key.find_first_of("=\r\n") != std::string::npos)
                    return "a bad key " + Quote(key) + " in " + Quote(section);
                // "\n" can never be a value: values end at line breaks.
                const std::string value = reader.ReadValue(section, key, "\n");
                if (value.find_first_of("\r\n") != std::string::npos)
                    return "the value of " + Quote(section) + " " + Quote(key) +
                           " is missing or holds a line break";
                if (!value.empty() && (value.front() == ' ' || value.back() == ' ' || value.front() == '\t' ||
                                       value.back() == '\t'))
                    return "the value of " + Quote(key) + " is not trimmed";
            }
            if (reader.ReadValue(section, "\n", "default") != "default")
                return "an impossible key has a value";
        }
        if (reader.ReadValue("\n", "text", "default") != "default")
            return "an impossible section has a value";
        if (!reader.KeysOf("\n").empty()) return "an impossible section has keys";
        return {};
    }

    ScratchFolder scratch;
    CountingLogSink log;
    FakeDevice device;
    std::optional<Engine> engine;
    LanguageController* controller = nullptr;
};

} // namespace tw::fuzz
