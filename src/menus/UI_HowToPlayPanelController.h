#pragma once

#include <functional>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/TemplateRef.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace tw {

class UI_Button;
class UI_DynamicPanelCreation;

// The rules, grown out of the quick-game lobby's how-to-play button over a dimmed backdrop.
// The template holds the Polish group of texts; in English the English group replaces it
// before anything is shown. OK is live once the contents have faded in; it closes the panel
// and runs the action the lobby gave (which unblocks Play).
class UI_HowToPlayPanelController : public Component {
public:
    static constexpr float FADE_IN_SECONDS = 0.5f;
    static constexpr float FADE_OUT_SECONDS = 0.1f;
    static constexpr float BACKGROUND_FADE_SECONDS = 0.5f;

    Ref<CanvasGroup> canvasGroup;
    // The dimming backdrop; only its alpha changes.
    Ref<Image> fadeBackground;
    Ref<UI_Button> okButton;
    // The Polish group of texts inside the template.
    Ref<SceneObject> textsPL_reference;
    // The English group of texts.
    TemplateRef textsEN_prefab;

    void SetOnOkButtonAction(std::function<void()> onOkButtonAction);
    void SetUpTextsGroup();

    void FadeIn();
    void FadeOut();
    void OnOkButtonPressed();

    void FadingTween(float value);
    void BackgroundFadingTween(float value);
    void OnFadeInCompleted();

    float MaxFadeBackgroundAlpha() const { return maxFadeBackgroundAlpha; }
    // The group of texts on show (the English one once it replaced the Polish one).
    SceneObject* TextsGroup() const { return textsGroup.Get(); }

    static void BindMethods();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    UI_DynamicPanelCreation* Panel() const;

    std::function<void()> okButtonAction;
    float maxFadeBackgroundAlpha = 0.8f;
    Ref<SceneObject> textsGroup;
};

} // namespace tw
