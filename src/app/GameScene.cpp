#include "app/GameScene.h"

#include "consent_ads/ConsentAdsRegistration.h"
#include "core/CoreRegistration.h"
#include "localisation/LocalisationRegistration.h"
#include "menus/MenusRegistration.h"
#include "platform/PlatformRegistration.h"
#include "platform/UIRegistration.h"
#include "round/RoundRegistration.h"

namespace tw::app {

// Every class a template may name. Registering twice is harmless.
void RegisterGameComponents() {
    RegisterPlatformComponents();
    RegisterUIComponents();
    RegisterCoreComponents();
    RegisterLocalisationComponents();
    RegisterMenusComponents();
    RegisterConsentAdsComponents();
    RegisterRoundComponents();
}

// Nothing yet: the scene is empty and the app's background colour shows. The game's scene
// (main menu, animated background, analytics) is built here.
void BuildGameScene(Engine&, const SceneSettings&) {}

} // namespace tw::app
