#pragma once

#include <vector>

#include "platform/CanvasGroup.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/TemplateRef.h"
#include "round/IGameLobby.h"

namespace tw {

class UI_Button;
class UI_DynamicPanelCreation;

// The adults lobby (adult question set): its contents, Play and Back, all faded together. It
// opens like the quick-game lobby, with the background in the adult colours, has no
// how-to-play and never blocks Play. Its buttons are dead while its contents are not shown
// (growing, fading in, during a round, closing).
class UI_AdultsGameLobby : public Component, public IGameLobby {
public:
    static constexpr float FADE_IN_SECONDS = 0.5f;
    static constexpr float FADE_OUT_SECONDS = 0.15f;

    TemplateRef adultsGamePrefab;
    Ref<CanvasGroup> panelContentCanvasGroup;
    // The parent under which the round is created.
    Ref<SceneObject> panelTransform;
    Ref<UI_Button> playButton;

    void FadeIn() override;
    void CompactPanel() override;
    void FadeOut();

    void OnPlayButtonPressed();
    void OnBackButtonPressed();

    void FadingTween(float value);
    void OnFadeInCompleted();

    static void BindMethods();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // Every button among the contents.
    void SetButtonsInteraction(bool interactable);
    UI_DynamicPanelCreation* Panel() const;

    std::vector<UI_Button*> buttonScratch;
};

} // namespace tw
