#include "consent_ads/RODOCancelConsentSucessfully.h"

#include "consent_ads/RODO.h"
#include "core/UserPreferences.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/ClassBuilder.h"
#include "engine/templates/Template.h"
#include "engine/ui/Animator.h"

namespace tw {

void RODOCancelConsentSucessfully::BindMethods() {
    Registry::Class<RODOCancelConsentSucessfully>("RODOCancelConsentSucessfully")
        .Handler("OnBackAction", &RODOCancelConsentSucessfully::OnBackAction)
        .Handler("OnEndAnimation", &RODOCancelConsentSucessfully::OnEndAnimation);
}

void RODOCancelConsentSucessfully::Awake() {
    anim.Reset(Owner()->GetComponent<Animator>());
    userPreferences.Reset(UserPreferences::instance());
}

void RODOCancelConsentSucessfully::Start() {
    StartRoutine(ShowRODO());
}

Routine RODOCancelConsentSucessfully::ShowRODO() {
    // The running advertising service is left as it is: the next start decides from the
    // saved flag.
    if (UserPreferences* preferences = userPreferences.Get()) {
        preferences->playerData.RODOAccepted = false;
        preferences->Save();
    }
    co_await WaitForSeconds(waitSeconds);
    // Whatever the region: the player has to answer again.
    Template::Instantiate(RODO::INFO_PANEL);
    if (Animator* animator = anim.Get()) animator->SetTrigger("Hide");
}

void RODOCancelConsentSucessfully::OnBackAction() {}

void RODOCancelConsentSucessfully::OnEndAnimation() {
    Owner()->GetEngine().Destroy(Owner());
}

} // namespace tw
