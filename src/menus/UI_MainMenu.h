#pragma once

#include <string_view>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/TemplateRef.h"
#include "engine/ui/CanvasGroup.h"

namespace tw {

class Text;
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
//
// When the last save did not reach the file (a full disk, a read-only folder), a short notice
// under the buttons says so while the menu is in front, never while a lobby or a round is;
// the next save that goes through takes it away.
class UI_MainMenu : public Component {
public:
    static constexpr float FADE_SECONDS = 0.4f;
    static constexpr float BUMP_INTERVAL_SECONDS = 2.f;
    // The string-table sections of the save notice: whatever the cause, a full disk, a
    // read-only folder.
    static constexpr std::string_view SAVE_FAILED_SECTION = "MainMenu_SaveFailed";
    static constexpr std::string_view SAVE_FAILED_DISK_FULL_SECTION = "MainMenu_SaveFailed_DiskFull";
    static constexpr std::string_view SAVE_FAILED_READ_ONLY_SECTION = "MainMenu_SaveFailed_ReadOnly";

    TemplateRef quickGamePanelPrefab;
    TemplateRef adultsGameLobbyPrefab;
    TemplateRef optionsPanelPrefab;
    Ref<CanvasGroup> canvasGroup;
    Ref<UI_Button> quickGameButton;
    Ref<UI_Button> optionsButton;
    // The adults-game button, made dead together with the others while a lobby is open (else a
    // double tap, or a tap beside a lobby that is still small, opens a second lobby).
    Ref<UI_Button> adultsGameButton;
    // The save notice (its object starts inactive); none in a layout without one.
    Ref<Text> saveNotice;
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
    void Update() override;

private:
    // Shows, changes or hides the save notice as the last save and the menu's state say.
    void UpdateSaveNotice();

    // False from the moment a lobby opens until the menu fades back in.
    bool inFront = true;
    int noticeShown = -1; // the SaveProblem the notice shows, -1 while hidden

    // Creates a panel template at the top level and grows it out of `origin`; null when the
    // template was refused (logged).
    UI_DynamicPanelCreation* OpenPanel(const TemplateRef& prefab, SceneObject* origin);
};

} // namespace tw
