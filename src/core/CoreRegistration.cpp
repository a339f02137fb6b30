#include "core/CoreRegistration.h"

#include "core/Globals.h"
#include "core/RestartScene.h"
#include "core/ScreenshotTaker.h"
#include "core/UserPreferences.h"
#include "engine/ui/UIRegistration.h"

namespace tw {

void RegisterCoreComponents() {
    RegisterUIComponents();
    Globals::BindMethods();
    UserPreferences::BindMethods();
    RestartScene::BindMethods();
    ScreenshotTaker::BindMethods();
}

} // namespace tw
