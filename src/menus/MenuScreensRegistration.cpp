#include "menus/MenuScreensRegistration.h"

#include "menus/UI_AdultsGameLobby.h"
#include "menus/UI_DynamicPanelCreation.h"
#include "menus/UI_HowToPlayPanelController.h"
#include "menus/UI_MainMenu.h"
#include "menus/UI_OptionsPanelController.h"
#include "menus/UI_QuickGamePanelController.h"

namespace tw {

void RegisterMenuScreensComponents() {
    UI_DynamicPanelCreation::BindMethods();
    UI_MainMenu::BindMethods();
    UI_QuickGamePanelController::BindMethods();
    UI_AdultsGameLobby::BindMethods();
    UI_HowToPlayPanelController::BindMethods();
    UI_OptionsPanelController::BindMethods();
}

} // namespace tw
