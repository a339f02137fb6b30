#pragma once

#include <vector>

#include "consent_ads/IOnEndAnimation.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

namespace tw {

class Animator;
class SceneObject;
class UI_Button;

// The consent panel ("RODO_Info"): asks the player, in the game language, to agree to the
// processing of personal data by the advertising service. It appears 1 s after it is created.
// Agree records the consent, starts the advertising service and closes the panel; disagree
// quits the application at once and writes nothing.
//
// Its buttons are dead until the appearing clip has ended and from the moment one of them
// closes the panel, so a blind press on the still invisible panel, or a second press while it
// closes, does nothing.
class RODOInfoPanelController : public Component, public IOnEndAnimation {
public:
    static constexpr float APPEAR_DELAY = 1.f;

    // The Polish and the English consent text blocks, both inactive in the template.
    Ref<SceneObject> polishMainText;
    Ref<SceneObject> englishMainText;
    // Agree, disagree and the privacy-policy link.
    std::vector<Ref<UI_Button>> buttons;

    static void BindMethods();

    void OnAgreeButtonPressed();
    void OnDisagreeButtonPressed();
    // Opens the privacy policy in the browser; the panel stays.
    void OnClickPrivacy();
    // The appearing clip has ended: the buttons become live.
    void OnEndAppearAnimation();
    // The closing clip has ended: the panel is destroyed.
    void OnEndAnimation() override;

protected:
    void Awake() override;

private:
    Routine WaitToAppearPanel();
    void SetButtonsInteraction(bool interactable);

    Ref<Animator> anim;
};

} // namespace tw
