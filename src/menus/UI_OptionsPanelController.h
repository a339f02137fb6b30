#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace tw {

class UI_Button;
class UI_DynamicPanelCreation;

// The options panel, grown out of the main menu's options button over a dimmed backdrop, with
// the main menu unchanged beneath it: Back, privacy (the privacy menu, where the consent can
// be withdrawn) and rate us (the game's page in the app store). Its buttons are live from the
// end of the contents' fade-in until the panel starts closing.
class UI_OptionsPanelController : public Component {
public:
    static constexpr float FADE_IN_SECONDS = 0.5f;
    static constexpr float FADE_OUT_SECONDS = 0.1f;
    static constexpr float BACKGROUND_FADE_SECONDS = 0.5f;

    Ref<CanvasGroup> canvasGroup;
    // The dimming backdrop; only its alpha changes.
    Ref<Image> fadeBackground;
    Ref<UI_Button> backButton;
    Ref<UI_Button> privacyButton;
    Ref<UI_Button> rateUsButton;

    void OnBackButtonPressed();
    // Creates a privacy menu at the top level; the panel stays open and live beneath it.
    void OnPrivacyButtonPressed();
    // Opens the store page through the device; the panel stays open.
    void OnRateUsButtonPressed();

    void FadeIn();
    void FadeOut();
    void SetButtonsInteraction(bool interactable);

    void FadingTween(float value);
    void BackgroundFadingTween(float value);
    void OnFadeInCompleted();

    float MaxFadeBackgroundAlpha() const { return maxFadeBackgroundAlpha; }

    static void BindMethods();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    UI_DynamicPanelCreation* Panel() const;

    float maxFadeBackgroundAlpha = 0.8f;
};

} // namespace tw
