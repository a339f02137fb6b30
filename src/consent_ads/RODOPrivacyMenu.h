#pragma once

#include <vector>

#include "consent_ads/IOnEndAnimation.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace tw {

class Animator;
class UI_Button;

// The privacy menu ("RODO_Privacy_Menu"), opened from the options panel: withdraw the consent
// (which brings the consent panel back), open the privacy policy, or go back. Its buttons are
// dead from the moment it starts closing.
class RODOPrivacyMenu : public Component, public IOnEndAnimation {
public:
    // The panel's own animator, taken when created.
    Ref<Animator> anim;
    // Withdraw, privacy policy and back.
    std::vector<Ref<UI_Button>> buttons;

    static void BindMethods();

    void OnClickCancelConsent();
    void OnClickPrivacy();
    void OnBackAction();
    void OnEndAnimation() override;

protected:
    void Awake() override;

private:
    void Hide();
};

} // namespace tw
