#pragma once

namespace tw {

// The game-end hook: counts a round played to its end in the player data and saves at once.
class GameEndPermissions {
public:
    GameEndPermissions() = delete;

    static void OnLevelCompleted();
    static void IncreaseCompletedGames();
};

} // namespace tw
