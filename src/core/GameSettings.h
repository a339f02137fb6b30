#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/Singleton.h"

namespace tw {

// The player's settings that are not part of the player record: the deck chosen in the
// quick-game lobby and the language chosen in the options. They live in a file of their own,
// data folder + "/settings.json", a small JSON object (nothing in it is secret):
//
//     {"deck":"Food","language":"Polish"}
//
// It is kept like the record: read when the service is created, replaced atomically (a
// temporary file and a rename) at every Save, under the data folder's lock. A file that was
// read but does not hold settings is damaged: it is moved aside to
// "settings.json.unreadable-<n>" and the defaults are used. A file that cannot be read at all
// is left alone and this run keeps its settings in memory only, as does a run without a data
// folder. Keys a later version adds are kept and written back; a value this version does not
// know (a deck that is no longer shipped) reads as the default.
class GameSettings : public Singleton<GameSettings> {
public:
    static constexpr std::string_view FILE_NAME = "settings.json";
    static constexpr int MAX_UNREADABLE_COPIES = 1000;
    // The file is a few dozen bytes; anything far larger is not ours.
    static constexpr std::size_t MAX_FILE_BYTES = 64u << 10;
    // A deck name or language name longer than this is no name of ours.
    static constexpr std::size_t MAX_VALUE_BYTES = 64;

    // The language setting's values: the device's (the default), or one of the game's.
    static constexpr std::string_view LANGUAGE_DEVICE = "Device";

    // The chosen deck's id; empty for the default deck.
    std::string deck;
    // "Device", "English" or "Polish".
    std::string language = std::string(LANGUAGE_DEVICE);

    // Reads the file (or starts from the defaults). Writes nothing.
    void Load();
    // Writes the settings. False (and logged) when the write failed or this run keeps them in
    // memory only; the values in memory stay as they are either way.
    bool Save();

    const std::filesystem::path& FilePath() const { return path; }
    // Why this run writes nothing; empty when it saves.
    const std::string& MemoryOnlyReason() const { return memoryOnly; }

    // The settings as the file holds them, and back. Parse gives false (with `error`) for a
    // text that is not a settings object; the fields then keep their defaults.
    std::string ToJson() const;
    bool Parse(std::string_view text, std::string& error);

    // A deck id as the deck index writes them: 1 to MAX_VALUE_BYTES letters, digits and '_'.
    static bool IsDeckId(std::string_view value);

    static void BindMethods();

protected:
    void Awake() override { Load(); }

private:
    std::filesystem::path path;
    std::string memoryOnly;
    // Keys of a later version, written back as they were (a JSON object's text).
    std::string otherKeys;

    void MoveAside(std::string_view reason);
    void KeepInMemoryOnly(const std::string& what, const std::string& reason);
};

} // namespace tw
