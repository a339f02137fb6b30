#include "consent_ads/RODOInfoPanelController.h"

#include <string>

#include "core/Globals.h"
#include "core/UserPreferences.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/system/Device.h"
#include "engine/system/Log.h"
#include "engine/templates/ClassBuilder.h"
#include "engine/ui/Animator.h"
#include "localisation/GameLanguage.h"
#include "widgets/UI_Button.h"

namespace tw {

void RODOInfoPanelController::BindMethods() {
    Registry::Class<RODOInfoPanelController>("RODOInfoPanelController")
        .Field("polishMainText", &RODOInfoPanelController::polishMainText)
        .Field("englishMainText", &RODOInfoPanelController::englishMainText)
        .Field("buttons", &RODOInfoPanelController::buttons)
        .Handler("OnAgreeButtonPressed", &RODOInfoPanelController::OnAgreeButtonPressed)
        .Handler("OnDisagreeButtonPressed", &RODOInfoPanelController::OnDisagreeButtonPressed)
        .Handler("OnClickPrivacy", &RODOInfoPanelController::OnClickPrivacy)
        .Handler("OnEndAppearAnimation", &RODOInfoPanelController::OnEndAppearAnimation)
        .Handler("OnEndAnimation", &RODOInfoPanelController::OnEndAnimation);
}

void RODOInfoPanelController::Awake() {
    anim.Reset(Owner()->GetComponent<Animator>());
    SetButtonsInteraction(false);
    StartRoutine(WaitToAppearPanel());
    SceneObject* text = GameLanguage::currentDeviceLanguageSystem == SystemLanguage::Polish
                            ? polishMainText.Get()
                            : englishMainText.Get();
    if (text) text->SetActive(true);
}

Routine RODOInfoPanelController::WaitToAppearPanel() {
    co_await WaitForSeconds(APPEAR_DELAY);
    if (Animator* animator = anim.Get()) animator->SetTrigger("Appear");
}

void RODOInfoPanelController::SetButtonsInteraction(bool interactable) {
    for (const Ref<UI_Button>& button : buttons)
        if (UI_Button* b = button.Get()) b->isInteractable = interactable;
}

void RODOInfoPanelController::OnAgreeButtonPressed() {
    SetButtonsInteraction(false);
    if (UserPreferences* preferences = UserPreferences::instance()) {
        preferences->playerData.RODOAccepted = true;
        preferences->Save();
    }
    if (Globals* globals = Globals::instance()) globals->OnRodoAccepted();
    if (Animator* animator = anim.Get()) animator->SetTrigger("Disappear");
}

void RODOInfoPanelController::OnDisagreeButtonPressed() {
    // Nothing is saved and the advertising service stays off; the next start asks again.
    SetButtonsInteraction(false);
    if (Device* device = Device::Current()) device->Quit();
}

void RODOInfoPanelController::OnClickPrivacy() {
    Device* device = Device::Current();
    if (!device || !device->OpenUrl(std::string(Globals::PrivacyPolicyLink)))
        Log::Warning("[RODO] The privacy policy could not be opened in the browser");
}

void RODOInfoPanelController::OnEndAppearAnimation() {
    SetButtonsInteraction(true);
}

void RODOInfoPanelController::OnEndAnimation() {
    Owner()->GetEngine().Destroy(Owner());
}

} // namespace tw
