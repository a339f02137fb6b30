#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/TemplateRef.h"
#include "engine/ui/CanvasGroup.h"
#include "round/IGameLobby.h"

namespace tw {

class UI_Button;
class UI_DynamicPanelCreation;

// The adults lobby (adult question set): its contents, Play and Back, all faded together. It
// opens like the quick-game lobby, with the background in the adult colours, has no
// how-to-play and never blocks Play. Its buttons are dead while its contents are not shown
// (growing, fading in, during a round, closing), and Play is refused outright while a round is
// inside the lobby.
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
    // A round (or its summary) is inside the lobby and not yet going.
    bool RoundInside() const;
    UI_DynamicPanelCreation* Panel() const;

    std::vector<UI_Button*> buttonScratch;
};

} // namespace tw
