/*
 * Turns the deck and language settings into a small JSON file and back. Load resets the fields,
 * reads the file and passes its text to Parse; a text that is refused or too large goes to
 * MoveAside, a read that fails to KeepInMemoryOnly. Save writes what ToJson builds, and does so
 * only once Load has set path and left memoryOnly empty. Members that Parse does not know travel
 * through otherKeys into the next ToJson.
 */
#include "core/GameSettings.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <system_error>

#include "core/KeptAside.h"
#include "engine/system/Device.h"
#include "engine/system/Files.h"
#include "engine/system/Log.h"
#include "engine/templates/ClassBuilder.h"

namespace tw {

namespace {

using Json = nlohmann::json;

// The match is exact, case included: "polish" is not accepted, and Parse then falls back to
// "Device".
bool IsLanguageValue(std::string_view value) {
    return value == GameSettings::LANGUAGE_DEVICE || value == "English" || value == "Polish";
}

} // namespace

bool GameSettings::IsDeckId(std::string_view value) {
    // "Food_2" passes; "Food-2" and an empty text do not.
    if (value.empty() || value.size() > GameSettings::MAX_VALUE_BYTES) return false;
    for (const char c : value)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

void GameSettings::BindMethods() {
    Registry::Class<GameSettings>("GameSettings")
        .Field("deck", &GameSettings::deck)
        .Field("language", &GameSettings::language)
        .Handler("Save", &GameSettings::Save);
}

std::string GameSettings::ToJson() const {
    Json j = otherKeys.empty() ? Json::object() : Json::parse(otherKeys, nullptr, false);
    // With exceptions turned off, a failed parse gives a discarded value, which is not an object
    // either, so this one test covers both cases.
    if (!j.is_object()) j = Json::object();
    // The default deck is written as no key at all, which Parse reads back as an empty deck.
    if (!deck.empty())
        j["deck"] = deck;
    else
        j.erase("deck");
    j["language"] = language;
    return j.dump();
}

bool GameSettings::Parse(std::string_view text, std::string& error) {
    // Reset first, so that every early return below leaves the defaults in place.
    deck.clear();
    language = std::string(LANGUAGE_DEVICE);
    otherKeys.clear();
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        error = "it is not JSON";
        return false;
    }
    if (!j.is_object()) {
        error = "it is not a JSON object";
        return false;
    }
    // A value of the wrong kind is damage, and the whole file reads as the defaults; a
    // well-formed value this version does not know (a deck from a later version, a language it
    // lacks) just reads as the default.
    std::string readDeck;
    // Both values are gathered in locals and stored only after both have passed:
    // {"deck":"Food","language":5} is refused with deck still empty.
    std::string readLanguage(LANGUAGE_DEVICE);
    if (const auto it = j.find("deck"); it != j.end()) {
        if (!it->is_string()) {
            error = "its deck is not a text";
            return false;
        }
        if (IsDeckId(it->get_ref<const std::string&>())) readDeck = it->get<std::string>();
        // Taken out even when its value was not accepted, so that only unknown keys remain in j
        // for otherKeys.
        j.erase(it);
    }
    if (const auto it = j.find("language"); it != j.end()) {
        if (!it->is_string()) {
            error = "its language is not a text";
            return false;
        }
        if (IsLanguageValue(it->get_ref<const std::string&>())) readLanguage = it->get<std::string>();
        j.erase(it);
    }
    deck = std::move(readDeck);
    language = std::move(readLanguage);
    // {"deck":"Food","volume":3} leaves {"volume":3} here, and the next Save writes it back.
    if (!j.empty()) otherKeys = j.dump();
    return true;
}

void GameSettings::Load() {
    const Device* device = Device::Current();
    const std::string folder = device ? device->PersistentDataPath() : std::string();
    path.clear();
    memoryOnly.clear();
    deck.clear();
    language = std::string(LANGUAGE_DEVICE);
    otherKeys.clear();
    if (folder.empty()) {
        Log::Error("[Settings] No persistent data folder; the settings are kept in memory only");
        memoryOnly = "no persistent data folder";
        return;
    }
    path = folder + "/" + std::string(FILE_NAME);
    files::RemoveStaleTemporary(path);

    const files::ReadResult read = files::ReadWholeChecked(path, MAX_FILE_BYTES);
    switch (read.status) {
    case files::ReadResult::Status::Missing:
        Log::Info("[Settings] No settings file yet; using the defaults");
        // path stays set and memoryOnly empty, so the first Save can create the file.
        return;
    case files::ReadResult::Status::Failed:
        // A failed read tells nothing about the content, so the file must be neither moved nor
        // replaced.
        KeepInMemoryOnly("The settings file cannot be read (" +
                             (read.error.empty() ? std::string("out of memory") : read.error) + ")",
                         "the settings file cannot be read");
        return;
    case files::ReadResult::Status::TooLarge:
        MoveAside("it is far too large for the settings");
        return;
    case files::ReadResult::Status::Read:
        break;
    }
    std::string why;
    // A failing Parse has already restored the defaults; only the file is left to deal with.
    if (!Parse(read.content, why)) MoveAside(why);
}

bool GameSettings::Save() {
    if (!memoryOnly.empty()) {
        Log::Info("[Settings] Settings not written: kept in memory only (" + memoryOnly + ")");
        return false;
    }
    // Only reached before Load has run: whenever Load leaves path empty, it also sets memoryOnly.
    if (path.empty()) return false;
    const files::WriteResult result = files::WriteWholeAtomic(path, ToJson());
    if (!result.ok) {
        Log::Error("[Settings] Settings not saved: " + result.error);
        return false;
    }
    return true;
}

// After a successful move path is free and Save works as usual. The other two outcomes leave the
// damaged file at path, so saving is blocked to keep it from being replaced.
void GameSettings::MoveAside(std::string_view reason) {
    const std::string message = "The settings file is unreadable (" + std::string(reason) + ")";
    const KeptAside kept = KeptAside::Move(path, MAX_UNREADABLE_COPIES);
    switch (kept.outcome) {
    case KeptAside::Outcome::Moved:
        Log::Error("[Settings] " + message + "; using the defaults; the file was kept as " +
                   kept.aside.filename().string());
        return;
    case KeptAside::Outcome::RenameFailed:
        KeepInMemoryOnly(message + "; moving it aside to " + kept.aside.filename().string() +
                             " failed: " + std::generic_category().message(kept.error),
                         "the unreadable settings file could not be moved aside");
        return;
    case KeptAside::Outcome::NoFreeName:
        KeepInMemoryOnly(message + "; it cannot be kept aside (" + std::to_string(MAX_UNREADABLE_COPIES) +
                             " unreadable copies are there already)",
                         "the unreadable settings file could not be moved aside");
        return;
    }
}

// The reason must not be empty, as Save refuses by testing memoryOnly; the refusal lasts until
// another Load clears it.
void GameSettings::KeepInMemoryOnly(const std::string& what, const std::string& reason) {
    memoryOnly = reason;
    Log::Error("[Settings] " + what +
               "; the file is left as it is, and this run keeps its settings in "
               "memory only, starting from the defaults: nothing is saved");
}

} // namespace tw
