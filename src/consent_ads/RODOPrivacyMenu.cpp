#include "consent_ads/RODOPrivacyMenu.h"

#include <string>

#include "consent_ads/RODO.h"
#include "core/Globals.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/system/Device.h"
#include "engine/system/Log.h"
#include "engine/templates/ClassBuilder.h"
#include "engine/templates/Template.h"
#include "engine/ui/Animator.h"
#include "widgets/UI_Button.h"

namespace tw {

void RODOPrivacyMenu::BindMethods() {
    Registry::Class<RODOPrivacyMenu>("RODOPrivacyMenu")
        .Field("buttons", &RODOPrivacyMenu::buttons)
        .Handler("OnClickCancelConsent", &RODOPrivacyMenu::OnClickCancelConsent)
        .Handler("OnClickPrivacy", &RODOPrivacyMenu::OnClickPrivacy)
        .Handler("OnBackAction", &RODOPrivacyMenu::OnBackAction)
        .Handler("OnEndAnimation", &RODOPrivacyMenu::OnEndAnimation);
}

void RODOPrivacyMenu::Awake() {
    anim.Reset(Owner()->GetComponent<Animator>());
}

void RODOPrivacyMenu::OnClickCancelConsent() {
    Template::Instantiate(RODO::CANCEL_CONSENT_NOTICE);
    Hide();
}

void RODOPrivacyMenu::OnClickPrivacy() {
    Device* device = Device::Current();
    if (!device || !device->OpenUrl(std::string(Globals::PrivacyPolicyLink)))
        Log::Warning("[RODO] The privacy policy could not be opened in the browser");
}

void RODOPrivacyMenu::OnBackAction() {
    Hide();
}

void RODOPrivacyMenu::Hide() {
    for (const Ref<UI_Button>& button : buttons)
        if (UI_Button* b = button.Get()) b->isInteractable = false;
    if (Animator* animator = anim.Get()) animator->SetTrigger("Hide");
}

void RODOPrivacyMenu::OnEndAnimation() {
    Owner()->GetEngine().Destroy(Owner());
}

} // namespace tw
