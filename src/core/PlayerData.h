#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

// The record that survives restarts, saved as compact JSON (then encrypted) in the player data
// file. The members' order here is their order in the file.
struct PlayerData {
    bool vibration = true;            // a short pulse on a match and on the final score
    bool sound = true;                // the game's sound effects
    bool RODOAccepted = false;        // consent to data processing given and not withdrawn
    bool bumpButtonInMainMenu = true; // the main menu still draws attention to quick game
    std::int32_t completedGamesNumber = 0;
    bool howToPlayWatched = false;

    // Texts longer than this, or nested deeper than MAX_DEPTH (the record's own braces count as
    // one level), are refused without being parsed further.
    static constexpr std::size_t MAX_JSON_BYTES = 64u << 10;
    static constexpr int MAX_DEPTH = 32;

    // The six members in order, no white space: a fresh record gives
    // {"vibration":true,"sound":true,"RODOAccepted":false,"bumpButtonInMainMenu":true,
    // "completedGamesNumber":0,"howToPlayWatched":false} (on one line, 130 characters).
    std::string ToJson() const;

    // Reads a JSON object. Members are matched by exact name; a missing member keeps the fresh
    // record's value and an unknown member is ignored, whatever it holds. nullopt (unreadable)
    // for malformed JSON, anything but an object at the top, a known member of the wrong type
    // (completedGamesNumber must be an integer without fraction or exponent, within 32 bits),
    // a member named twice, or the size and depth limits above.
    static std::optional<PlayerData> FromJson(std::string_view json);

    bool operator==(const PlayerData&) const = default;
};

} // namespace tw
