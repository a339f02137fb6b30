#pragma once

// The string tables' reader: any text parses; every section it found answers every lookup, in
// the reader and through the language controller (which reads the text as the game's English
// table); and the table, written back in INI layout, reads back as the same table.
//
// The reader's checks see every input; the controller, which reads the text again from a file
// and looks every section up five ways, one input in `controllerEvery`, picked by a hash of the
// input so that a finding replays alone. The test run's replay gives it every input.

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
    // One input in this many is also read by the language controller from a file.
    static constexpr std::uint32_t CONTROLLER_EVERY = 4;

    explicit IniCheck(std::uint32_t controllerEvery = CONTROLLER_EVERY)
        : controllerEvery(controllerEvery == 0 ? 1 : controllerEvery), scratch("ini") {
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
        // Every key and value read once, the checks and the write-back below share them.
        std::vector<Section> table;
        if (std::string f = ReadTable(reader, table); !f.empty()) return f;

        // The table written back reads back the same.
        std::string written;
        for (const Section& section : table) {
            written += "[" + *section.name + "]\n";
            for (const auto& [key, value] : section.entries)
                written += key + "=" + value + "\n";
        }
        IniReader again;
        again.Open(written);
        if (again.SectionNames() != reader.SectionNames()) return "the sections change when written back";
        for (const Section& section : table) {
            const std::vector<std::string> keys = again.KeysOf(*section.name);
            if (keys.size() != section.entries.size())
                return "the keys of [" + *section.name + "] change when written back";
            for (std::size_t i = 0; i < keys.size(); ++i) {
                const auto& [key, value] = section.entries[i];
                if (keys[i] != key) return "the keys of [" + *section.name + "] change when written back";
                if (again.ReadValue(*section.name, key, "\n") != value)
                    return "the value of [" + *section.name + "] " + key + " changes when written back";
            }
        }

        if (InputHash(text) % controllerEvery != 0) return {};

        // The same text as the game's string table: every lookup of every section.
        const std::filesystem::path file = scratch.path / "Languages" / "Strings_English.ini";
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
        }
        controller->ForceLanguage(SystemLanguage::English);
        std::string finding = CheckLookups(table);
        // Back to no table, so that each input's run frees what it took: the leak check then
        // has no reason to run an input twice.
        std::error_code ec;
        std::filesystem::remove(file, ec);
        controller->ForceLanguage(SystemLanguage::English);
        return finding;
    }

private:
    struct Section {
        const std::string* name;
        std::vector<std::pair<std::string, std::string>> entries; // keys in order, and their values
    };

    std::string CheckLookups(const std::vector<Section>& table) {
        fmt::dynamic_format_arg_store<fmt::format_context> variables;
        variables.push_back(std::string("first"));
        variables.push_back(42);
        for (const Section& section : table) {
            std::string value;
            for (const auto& [key, v] : section.entries)
                if (key == LanguageController::LANGUAGE_KEY) value = v;
            if (controller->GetString(*section.name) != value)
                return "the controller's text of " + Quote(*section.name) + " is not the table's";
            (void)controller->GetStringWithSpaces(*section.name);
            (void)controller->GetStringWithNewLines(*section.name);
            (void)controller->GetStringWithNewLinesAndSpaces(*section.name);
            (void)controller->GetRichString(*section.name);
            try {
                (void)controller->GetStringFormat(*section.name, variables);
            } catch (const fmt::format_error&) {
                // A malformed pattern: documented to throw this, and only this.
            }
        }
        return {};
    }

    static std::string ReadTable(const IniReader& reader, std::vector<Section>& table) {
        const auto& names = reader.SectionNames();
        std::set<std::string_view> unique(names.begin(), names.end());
        if (unique.size() != names.size()) return "a section is listed twice";
        table.reserve(names.size());
        for (const std::string& section : names) {
            if (section.empty()) return "an empty section name";
            if (section.find_first_of("\r\n") != std::string::npos)
                return "a section name holds a line break";
            Section& read = table.emplace_back(Section{&section, {}});
            std::vector<std::string> keys = reader.KeysOf(section);
            std::set<std::string_view> uniqueKeys(keys.begin(), keys.end());
            if (uniqueKeys.size() != keys.size()) return "a key of " + Quote(section) + " is listed twice";
            read.entries.reserve(keys.size());
            for (std::string& key : keys) {
                if (key.empty() || key.find_first_of("=\r\n") != std::string::npos)
                    return "a bad key " + Quote(key) + " in " + Quote(section);
                // "\n" can never be a value: values end at line breaks.
                std::string value = reader.ReadValue(section, key, "\n");
                if (value.find_first_of("\r\n") != std::string::npos)
                    return "the value of " + Quote(section) + " " + Quote(key) +
                           " is missing or holds a line break";
                if (!value.empty() && (value.front() == ' ' || value.back() == ' ' || value.front() == '\t' ||
                                       value.back() == '\t'))
                    return "the value of " + Quote(key) + " is not trimmed";
                read.entries.emplace_back(std::move(key), std::move(value));
            }
            if (reader.ReadValue(section, "\n", "default") != "default")
                return "an impossible key has a value";
        }
        if (reader.ReadValue("\n", "text", "default") != "default")
            return "an impossible section has a value";
        if (!reader.KeysOf("\n").empty()) return "an impossible section has keys";
        return {};
    }

    std::uint32_t controllerEvery;
    ScratchFolder scratch;
    CountingLogSink log;
    FakeDevice device;
    std::optional<Engine> engine;
    LanguageController* controller = nullptr;
};

} // namespace tw::fuzz
