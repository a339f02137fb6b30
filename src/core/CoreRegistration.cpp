#include "core/CoreRegistration.h"

#include "core/CanvasScalerMatchToAspectRatio.h"
#include "core/Globals.h"
#include "core/RestartScene.h"
#include "core/ScreenshotTaker.h"
#include "core/UserPreferences.h"

namespace tw {

void RegisterCoreComponents() {
    Globals::BindMethods();
    UserPreferences::BindMethods();
    CanvasScalerMatchToAspectRatio::BindMethods();
    RestartScene::BindMethods();
    ScreenshotTaker::BindMethods();
}

} // namespace tw
