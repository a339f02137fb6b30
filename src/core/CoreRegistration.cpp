#include "core/CoreRegistration.h"

#include <utility>

#include "core/GameSettings.h"
#include "core/Globals.h"
#include "core/RestartScene.h"
#include "core/ScreenshotTaker.h"
#include "core/UserPreferences.h"
#include "engine/ui/UIRegistration.h"

namespace tw {

void RegisterCoreComponents() {
    static bool registered = false; // asked for by every layer above: done the first time only
    if (std::exchange(registered, true)) return;
    RegisterUIComponents();
    Globals::BindMethods();
    UserPreferences::BindMethods();
    GameSettings::BindMethods();
    RestartScene::BindMethods();
    ScreenshotTaker::BindMethods();
}

} // namespace tw
