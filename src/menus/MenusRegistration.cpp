#include "menus/MenusRegistration.h"

#include <utility>

#include "consent_ads/ConsentAdsRegistration.h"
#include "menus/UI_AdultsGameLobby.h"
#include "menus/UI_Background.h"
#include "menus/UI_DeckChip.h"
#include "menus/UI_DeckPicker.h"
#include "menus/UI_DynamicPanelCreation.h"
#include "menus/UI_HowToPlayPanelController.h"
#include "menus/UI_MainMenu.h"
#include "menus/UI_OptionsPanelController.h"
#include "menus/UI_OurQuestionRow.h"
#include "menus/UI_OurQuestionsPanelController.h"
#include "menus/UI_QuickGamePanelController.h"
#include "menus/UI_SharedDeckOffer.h"
#include "round/RoundRegistration.h"

namespace tw {

// The round first: the lobbies implement its IGameLobby.
void RegisterMenusComponents() {
    static bool registered = false; // asked for by every layer above: done the first time only
    if (std::exchange(registered, true)) return;
    RegisterRoundComponents();
    RegisterMainMenuComponents();
    UI_DynamicPanelCreation::BindMethods();
    UI_DeckPicker::BindMethods();
    UI_DeckChip::BindMethods();
    UI_QuickGamePanelController::BindMethods();
    UI_AdultsGameLobby::BindMethods();
    UI_HowToPlayPanelController::BindMethods();
    UI_OptionsPanelController::BindMethods();
    UI_OurQuestionsPanelController::BindMethods();
    UI_OurQuestionRow::BindMethods();
}

void RegisterMainMenuComponents() {
    static bool registered = false; // asked for by every layer above: done the first time only
    if (std::exchange(registered, true)) return;
    RegisterConsentAdsComponents();
    UI_Background::BindMethods();
    UI_MainMenu::BindMethods();
    // Over the first screen when the page was opened with a shared deck's link.
    UI_SharedDeckOffer::BindMethods();
}

} // namespace tw
