#include "round/GameEndPermissions.h"

#include "core/UserPreferences.h"

namespace tw {

void GameEndPermissions::OnLevelCompleted() {
    IncreaseCompletedGames();
}

void GameEndPermissions::IncreaseCompletedGames() {
    UserPreferences* preferences = UserPreferences::instance();
    if (!preferences) return; // shutting down: nothing can be saved any more
    ++preferences->playerData.completedGamesNumber;
    preferences->Save();
}

} // namespace tw
