#pragma once

#include "consent_ads/IOnEndAnimation.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

namespace tw {

class Animator;
class UserPreferences;

// The notice that the consent was withdrawn ("RODO_CancelConsent_Sucessfully"). On its first
// frame it records the withdrawal; a second later it brings the consent panel back and closes
// itself. The back action does nothing: the notice cannot be dismissed.
class RODOCancelConsentSucessfully : public Component, public IOnEndAnimation {
public:
    // The panel's own animator and the player data store, taken when created.
    Ref<Animator> anim;
    Ref<UserPreferences> userPreferences;
    // Seconds between the withdrawal and the return of the consent panel.
    float waitSeconds = 1.0f;

    static void BindMethods();

    void OnBackAction();
    void OnEndAnimation() override;

protected:
    void Awake() override;
    void Start() override;

private:
    Routine ShowRODO();
};

} // namespace tw
