/*
 * Runs the start menu: it opens a panel from each button's press, fades itself out behind a game
 * lobby and fades back in when FadeInCanvas is called. Both lobby handlers go through OpenPanel
 * first and fade only when it returns a panel, so a failed template leaves the menu usable. The
 * inFront flag, changed by the two fades, decides with the last save problem whether the save
 * notice shows. A looping routine bumps the quick-game button until that button's first successful
 * press, which stops it and saves that it is no longer wanted.
 */
#include "menus/UI_MainMenu.h"

#include "consent_ads/RODO.h"
#include "core/UserPreferences.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Tween.h"
#include "engine/system/Log.h"
#include "engine/templates/ClassBuilder.h"
#include "engine/ui/Text.h"
#include "localisation/LanguageController.h"
#include "menus/UI_Background.h"
#include "menus/UI_DynamicPanelCreation.h"
#include "widgets/UI_Button.h"

namespace tw {

void UI_MainMenu::BindMethods() {
    Registry::Class<UI_MainMenu>("UI_MainMenu")
        .Field("quickGamePanelPrefab", &UI_MainMenu::quickGamePanelPrefab)
        .Field("adultsGameLobbyPrefab", &UI_MainMenu::adultsGameLobbyPrefab)
        .Field("optionsPanelPrefab", &UI_MainMenu::optionsPanelPrefab)
        .Field("canvasGroup", &UI_MainMenu::canvasGroup)
        .Field("quickGameButton", &UI_MainMenu::quickGameButton)
        .Field("optionsButton", &UI_MainMenu::optionsButton)
        .Field("adultsGameButton", &UI_MainMenu::adultsGameButton)
        .Field("saveNotice", &UI_MainMenu::saveNotice)
        .Handler("OnQuickGameButtonPressed", &UI_MainMenu::OnQuickGameButtonPressed)
        .Handler("OnAdultsGameButtonPressed", &UI_MainMenu::OnAdultsGameButtonPressed)
        .Handler("OnOptionsButtonPressed", &UI_MainMenu::OnOptionsButtonPressed)
        .Handler("FadeInCanvas", &UI_MainMenu::FadeInCanvas);
}

// The flag is read once, here. Without player data no routine starts and the handle stays empty,
// which IsBumping reports as false.
void UI_MainMenu::Awake() {
    const UserPreferences* preferences = UserPreferences::instance();
    if (preferences && preferences->playerData.bumpButtonInMainMenu)
        bumpQuickGameButtonCoroutine = StartRoutine(WaitToBumpQuickGameButton());
}

// The first frame: the string tables and the player data exist by now, and the consent panel,
// if one is needed, is created above the menu.
void UI_MainMenu::Start() {
    RODO::TryOpenRODOPanel();
    UpdateSaveNotice();
}

// The save result is polled rather than announced, so a problem shows or clears on the next frame.
void UI_MainMenu::Update() {
    UpdateSaveNotice();
}

void UI_MainMenu::UpdateSaveNotice() {
    Text* notice = saveNotice.Get();
    if (!notice) return;
    using Problem = UserPreferences::SaveProblem;
    const UserPreferences* preferences = UserPreferences::instance();
    const Problem problem = preferences ? preferences->LastSaveProblem() : Problem::None;
    // One number holds both visibility and cause: -1 for hidden, otherwise the problem's enum
    // value. A change from one problem to another therefore counts as a change and gets new text,
    // while an unchanged state ends at the next line without touching the scene object.
    const int show = inFront && problem != Problem::None ? static_cast<int>(problem) : -1;
    if (show == noticeShown) return;
    noticeShown = show;
    if (show >= 0) {
        const std::string_view section = problem == Problem::DiskFull   ? SAVE_FAILED_DISK_FULL_SECTION
                                         : problem == Problem::ReadOnly ? SAVE_FAILED_READ_ONLY_SECTION
                                                                        : SAVE_FAILED_SECTION;
        if (const LanguageController* texts = LanguageController::instance())
            notice->text = texts->GetStringWithSpaces(section);
    }
    notice->Owner()->SetActive(show >= 0);
}

// The loop has no end of its own; it runs until StopRoutine is called on its handle. The button is
// looked up again after each wait, so a missing one only skips that bump.
Routine UI_MainMenu::WaitToBumpQuickGameButton() {
    for (;;) {
        co_await WaitForSeconds(BUMP_INTERVAL_SECONDS);
        if (UI_Button* button = quickGameButton.Get()) button->Bump();
    }
}

bool UI_MainMenu::IsBumping() const {
    return bumpQuickGameButtonCoroutine &&
           Owner()->GetEngine().Routines().IsRunning(bumpQuickGameButtonCoroutine);
}

void UI_MainMenu::OnQuickGameButtonPressed(SceneObject* quickGameButtonRect) {
    if (!OpenPanel(quickGamePanelPrefab, quickGameButtonRect)) return;
    FadeOutCanvas();
    // Saved at every press, even when the flag was already clear.
    if (UserPreferences* preferences = UserPreferences::instance()) {
        preferences->playerData.bumpButtonInMainMenu = false;
        preferences->Save();
    }
    // Clearing the saved flag affects only later menus, as Awake has already read it; the routine
    // running now must be stopped separately. The emptied handle keeps a second press from
    // stopping it again.
    if (bumpQuickGameButtonCoroutine) {
        StopRoutine(bumpQuickGameButtonCoroutine);
        bumpQuickGameButtonCoroutine = {};
    }
}

// The adult colours are set before the panel is created, so a failed opening has to put the
// default ones back. The menu has not faded at that point and its buttons are still live.
void UI_MainMenu::OnAdultsGameButtonPressed(SceneObject* adultsGameButtonRect) {
    UI_Background* background = Owner()->GetEngine().FindFirst<UI_Background>();
    if (background) background->ChangeBackgroundColorsToAdult();
    if (!OpenPanel(adultsGameLobbyPrefab, adultsGameButtonRect)) {
        if (background) background->ChangeBackgroundColorsToDefault();
        return;
    }
    FadeOutCanvas();
}

// The menu neither fades nor changes its buttons: the options panel is drawn above it.
void UI_MainMenu::OnOptionsButtonPressed(SceneObject* optionsButtonRect) {
    OpenPanel(optionsPanelPrefab, optionsButtonRect);
}

UI_DynamicPanelCreation* UI_MainMenu::OpenPanel(const TemplateRef& prefab, SceneObject* origin) {
    SceneObject* root = prefab.Instantiate(nullptr);
    UI_DynamicPanelCreation* panel = root ? root->GetComponent<UI_DynamicPanelCreation>() : nullptr;
    // A template that instantiates without the panel component counts as a failure too. Its root
    // is destroyed so that no stray object is left at the top level.
    if (!panel) {
        Log::Error("[Menu] The panel '" + prefab.Name() + "' could not be opened");
        if (root) Owner()->GetEngine().Destroy(root);
        return nullptr;
    }
    panel->InitializeDynamicPanel(origin);
    return panel;
}

void UI_MainMenu::FadeOutCanvas() {
    // Cleared before UpdateSaveNotice, which reads it: the notice goes at once instead of fading
    // with the rest.
    inFront = false;
    UpdateSaveNotice();
    SetButtonsInteraction(false);
    Tween::Value(this, 1.f, 0.f, FADE_SECONDS).OnUpdate(&UI_MainMenu::FadingCanvasTween);
}

// The buttons are live from the start of the fade-in.
void UI_MainMenu::FadeInCanvas() {
    if (UI_Background* background = Owner()->GetEngine().FindFirst<UI_Background>())
        background->ChangeBackgroundColorsToDefault();
    SetButtonsInteraction(true);
    // Must be set before the call below, or a save problem that arose during a round would still
    // count as hidden.
    inFront = true;
    UpdateSaveNotice();
    Tween::Value(this, 0.f, 1.f, FADE_SECONDS).OnUpdate(&UI_MainMenu::FadingCanvasTween);
}

void UI_MainMenu::SetButtonsInteraction(bool interactable) {
    for (const Ref<UI_Button>& button : {quickGameButton, optionsButton, adultsGameButton})
        if (UI_Button* b = button.Get()) b->isInteractable = interactable;
}

void UI_MainMenu::FadingCanvasTween(float value) {
    if (CanvasGroup* group = canvasGroup.Get()) group->alpha = value;
}

} // namespace tw
