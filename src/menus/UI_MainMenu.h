#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/TemplateRef.h"
#include "engine/ui/CanvasGroup.h"

namespace tw {

class UI_Button;
class UI_DynamicPanelCreation;

// The start screen and the hub of every other screen: quick game, adults game and options.
// A game button grows its lobby out of itself while the menu fades out; the options button
// grows the options panel over the menu, which stays as it is. A lobby that closes calls
// FadeInCanvas. Until the quick-game button has been pressed once, it is bumped every 2 s.
// On its first frame the menu runs the consent check.
//
// Each button's OnButtonPressed is bound in the layout to its handler with the button's own
// object (its rect transform) as the fixed argument.
class UI_MainMenu : public Component {
public:
    static constexpr float FADE_SECONDS = 0.4f;
    static constexpr float BUMP_INTERVAL_SECONDS = 2.f;

    TemplateRef quickGamePanelPrefab;
    TemplateRef adultsGameLobbyPrefab;
    TemplateRef optionsPanelPrefab;
    Ref<CanvasGroup> canvasGroup;
    Ref<UI_Button> quickGameButton;
    Ref<UI_Button> optionsButton;
    // The adults-game button, made dead together with the others while a lobby is open (else a
    // double tap, or a tap beside a lobby that is still small, opens a second lobby).
    Ref<UI_Button> adultsGameButton;
    // The running bump routine, or none.
    RoutineHandle bumpQuickGameButtonCoroutine;

    void OnQuickGameButtonPressed(SceneObject* quickGameButtonRect);
    void OnAdultsGameButtonPressed(SceneObject* adultsGameButtonRect);
    void OnOptionsButtonPressed(SceneObject* optionsButtonRect);
    // Brings the menu back (a lobby closed): default background colours, live buttons, fade in.
    void FadeInCanvas();
    void FadeOutCanvas();
    void SetButtonsInteraction(bool interactable);

    Routine WaitToBumpQuickGameButton();
    void FadingCanvasTween(float value);

    bool IsBumping() const;

    static void BindMethods();

protected:
    void Awake() override;
    void Start() override;

private:
    // Creates a panel template at the top level and grows it out of `origin`; null when the
    // template was refused (logged).
    UI_DynamicPanelCreation* OpenPanel(const TemplateRef& prefab, SceneObject* origin);
};

} // namespace tw
