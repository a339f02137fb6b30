/*
 * Runs the quick-game lobby's contents: they fade in once the panel has grown, their buttons go
 * live when that fade ends, and they fade out when a round starts or Back is taken. Two stored
 * values carry the state between these steps: how far the contents are shown and whether the
 * buttons are live. Play needs more than the rest, since it also depends on the how-to-play flag
 * and on the chosen deck. A started round is given the lobby's object, and through it brings the
 * contents back or shrinks the panel.
 */
#include "menus/UI_QuickGamePanelController.h"

#include "core/UserPreferences.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Tween.h"
#include "engine/system/Log.h"
#include "engine/templates/ClassBuilder.h"
#include "menus/UI_DeckPicker.h"
#include "menus/UI_DynamicPanelCreation.h"
#include "menus/UI_HowToPlayPanelController.h"
#include "menus/UI_MainMenu.h"
#include "round/QuickGameUI.h"
#include "widgets/UI_Button.h"

namespace tw {

void UI_QuickGamePanelController::BindMethods() {
    Registry::Class<UI_QuickGamePanelController>("UI_QuickGamePanelController")
        .Field("quickGamePrefab", &UI_QuickGamePanelController::quickGamePrefab)
        .Field("howToPlayPrefab", &UI_QuickGamePanelController::howToPlayPrefab)
        .Field("playButtonCanvasGroup", &UI_QuickGamePanelController::playButtonCanvasGroup)
        .Field("playButton", &UI_QuickGamePanelController::playButton)
        .Field("backButtonCanvasGroup", &UI_QuickGamePanelController::backButtonCanvasGroup)
        .Field("howToPlayButtonCanvasGroup", &UI_QuickGamePanelController::howToPlayButtonCanvasGroup)
        .Field("panelTransform", &UI_QuickGamePanelController::panelTransform)
        .Field("playButton_howToPlayBlockage", &UI_QuickGamePanelController::playButton_howToPlayBlockage)
        .Field("howToPlayBlockageCanvasGroup", &UI_QuickGamePanelController::howToPlayBlockageCanvasGroup)
        .Field("descriptionCanvasGroup", &UI_QuickGamePanelController::descriptionCanvasGroup)
        .Field("deckPicker", &UI_QuickGamePanelController::deckPicker)
        .Field("deckPickerCanvasGroup", &UI_QuickGamePanelController::deckPickerCanvasGroup)
        .Handler("FadeIn", &UI_QuickGamePanelController::FadeIn)
        .Handler("CompactPanel", &UI_QuickGamePanelController::CompactPanel)
        .Handler("OnPlayButtonPressed", &UI_QuickGamePanelController::OnPlayButtonPressed)
        .Handler("OnBackButtonPressed", &UI_QuickGamePanelController::OnBackButtonPressed)
        .Handler("OnHowToPlayPressed", &UI_QuickGamePanelController::OnHowToPlayPressed)
        .Handler("OnHowToPlayWatched", &UI_QuickGamePanelController::OnHowToPlayWatched);
}

// The contents start hidden and dead. Missing preferences count as how-to-play not watched, so
// Play is then blocked too. The lower alpha cap set here takes effect at the next fade step, as
// the contents are at 0 now.
void UI_QuickGamePanelController::Awake() {
    FadingTween(0.f);
    const UserPreferences* preferences = UserPreferences::instance();
    playBlocked = !(preferences && preferences->playerData.howToPlayWatched);
    if (SceneObject* overlay = playButton_howToPlayBlockage.Get()) overlay->SetActive(playBlocked);
    if (playBlocked) maxPlayButtonCanvasAlpha = BLOCKED_PLAY_ALPHA;
    SetButtonsInteraction(false);
}

// Growth completion is what starts the first fade-in. OnDisable removes the same listener, so a
// disabled lobby is not faded in by its panel.
void UI_QuickGamePanelController::OnEnable() {
    if (UI_DynamicPanelCreation* panel = Panel())
        panel->OnPanelExtendingCompleted.AddListener(this, &UI_QuickGamePanelController::FadeIn, "FadeIn");
}

void UI_QuickGamePanelController::OnDisable() {
    if (UI_DynamicPanelCreation* panel = Panel())
        panel->OnPanelExtendingCompleted.RemoveListener(this, &UI_QuickGamePanelController::FadeIn);
}

UI_DynamicPanelCreation* UI_QuickGamePanelController::Panel() const {
    return Owner()->GetComponent<UI_DynamicPanelCreation>();
}

// Gives null both for an unset group and for a group whose object has no button; callers test the
// result and skip it.
UI_Button* UI_QuickGamePanelController::ButtonOf(const Ref<CanvasGroup>& group) {
    const CanvasGroup* g = group.Get();
    return g ? g->Owner()->GetComponent<UI_Button>() : nullptr;
}

// The requested state is remembered even where Play stays dead, so that OnHowToPlayWatched and
// RefreshPlay can later work out Play's state without waking it while the other buttons are dead.
void UI_QuickGamePanelController::SetButtonsInteraction(bool interactable) {
    buttonsLive = interactable;
    if (UI_Button* b = playButton.Get()) b->isInteractable = interactable && !playBlocked && DeckPlayable();
    if (UI_Button* b = ButtonOf(backButtonCanvasGroup)) b->isInteractable = interactable;
    if (UI_Button* b = ButtonOf(howToPlayButtonCanvasGroup)) b->isInteractable = interactable;
    if (UI_DeckPicker* picker = deckPicker.Get()) picker->SetInteractable(interactable);
}

// Play's alpha is scaled by its cap while the other groups follow the value directly: at 0.6, a
// blocked Play with cap 0.5 gets 0.3 and the others 0.6. The value is kept for OnHowToPlayWatched.
void UI_QuickGamePanelController::FadingTween(float value) {
    contentsFade = value;
    if (CanvasGroup* g = playButtonCanvasGroup.Get()) g->alpha = maxPlayButtonCanvasAlpha * value;
    for (const Ref<CanvasGroup>& group :
         {backButtonCanvasGroup, howToPlayButtonCanvasGroup, howToPlayBlockageCanvasGroup,
          descriptionCanvasGroup, deckPickerCanvasGroup})
        if (CanvasGroup* g = group.Get()) g->alpha = value;
}

// Buttons are not enabled here but in OnFadeInCompleted, so a press during the half second of
// fading does nothing.
void UI_QuickGamePanelController::FadeIn() {
    Tween::Value(this, 0.f, 1.f, FADE_IN_SECONDS)
        .OnUpdate(&UI_QuickGamePanelController::FadingTween)
        .OnComplete(&UI_QuickGamePanelController::OnFadeInCompleted);
}

void UI_QuickGamePanelController::OnFadeInCompleted() {
    // A lobby that began closing meanwhile stays dead.
    const UI_DynamicPanelCreation* panel = Panel();
    if (panel && panel->HasCompacted()) return;
    SetButtonsInteraction(true);
}

// Buttons die before the first fade step, so nothing can be pressed while the contents are still
// partly visible.
void UI_QuickGamePanelController::FadeOut() {
    SetButtonsInteraction(false);
    Tween::Value(this, 1.f, 0.f, FADE_OUT_SECONDS).OnUpdate(&UI_QuickGamePanelController::FadingTween);
}

// A refused shrink (the panel is still growing, or already closing) changes nothing: the lobby
// goes on as it was and the menu stays where it is.
void UI_QuickGamePanelController::OnBackButtonPressed() {
    UI_DynamicPanelCreation* panel = Panel();
    // The shrink is requested first because it can be refused; only an accepted one may fade the
    // contents and bring the menu back.
    if (!panel || !panel->CompactPanelBackToOrigin()) return;
    FadeOut();
    if (UI_MainMenu* menu = Owner()->GetEngine().FindFirst<UI_MainMenu>()) menu->FadeInCanvas();
}

// The contents have been faded out since Play.
void UI_QuickGamePanelController::CompactPanel() {
    UI_DynamicPanelCreation* panel = Panel();
    if (!panel || !panel->CompactPanelBackToOrigin()) return;
    // No fade here, unlike Back: starting one would run from 1 and flash the hidden contents. The
    // buttons are still switched off, whatever state they were in.
    SetButtonsInteraction(false);
    if (UI_MainMenu* menu = Owner()->GetEngine().FindFirst<UI_MainMenu>()) menu->FadeInCanvas();
}

// A round already being destroyed counts as gone, so a new one can start without waiting for its
// object to disappear.
bool UI_QuickGamePanelController::RoundInside() const {
    const SceneObject* parent = panelTransform.Get();
    const QuickGameUI* round = parent ? parent->GetComponentInChildren<QuickGameUI>() : nullptr;
    return round && !round->Owner()->IsDestroying();
}

void UI_QuickGamePanelController::OnHowToPlayPressed() {
    if (RoundInside()) {
        Log::Warning("[Lobby] How to play refused: a round is running");
        return;
    }
    // Created without a parent, so the panel is not part of the lobby's own tree.
    SceneObject* root = howToPlayPrefab.Instantiate(nullptr);
    if (!root) return;
    auto* howToPlay = root->GetComponent<UI_HowToPlayPanelController>();
    auto* panel = root->GetComponent<UI_DynamicPanelCreation>();
    const CanvasGroup* button = howToPlayButtonCanvasGroup.Get();
    // Everything needed is checked before the panel is set up; if a part is missing, the new
    // object is destroyed so that no unusable panel stays on screen.
    if (!howToPlay || !panel || !button) {
        Log::Error("[Lobby] The how-to-play panel '" + howToPlayPrefab.Name() + "' could not be opened");
        Owner()->GetEngine().Destroy(root);
        return;
    }
    // Through a Ref: the lobby may be gone by the time OK is pressed.
    howToPlay->SetOnOkButtonAction([lobby = Ref<UI_QuickGamePanelController>(this)] {
        if (UI_QuickGamePanelController* l = lobby.Get()) l->OnHowToPlayWatched();
    });
    // The OK action is already in place when the panel is given the button's object to start from.
    panel->InitializeDynamicPanel(button->Owner());
}

// The flag is saved first, so later lobbies start unblocked. Then this one is updated in place,
// without a new fade: with contents fully shown Play goes from 0.5 to 1, and with contentsFade at
// 0 it stays at 0.
void UI_QuickGamePanelController::OnHowToPlayWatched() {
    if (UserPreferences* preferences = UserPreferences::instance()) {
        preferences->playerData.howToPlayWatched = true;
        preferences->Save();
    }
    if (SceneObject* overlay = playButton_howToPlayBlockage.Get()) overlay->SetActive(false);
    // Full alpha as far as the contents are shown: hidden contents (a round over them) stay so.
    if (CanvasGroup* g = playButtonCanvasGroup.Get()) g->alpha = contentsFade;
    maxPlayButtonCanvasAlpha = 1.f;
    playBlocked = false;
    // The block has just been lifted, so only the other two conditions are left to test.
    if (UI_Button* b = playButton.Get()) b->isInteractable = buttonsLive && DeckPlayable();
}

// A lobby with no picker has no deck to object to, so Play is allowed.
bool UI_QuickGamePanelController::DeckPlayable() const {
    const UI_DeckPicker* picker = deckPicker.Get();
    return !picker || picker->ChosenDeckPlayable();
}

// Repeats the Play condition of SetButtonsInteraction from the stored state, leaving the other
// buttons untouched. All three parts must hold: live buttons, no block, a playable deck.
void UI_QuickGamePanelController::RefreshPlay() {
    if (UI_Button* b = playButton.Get()) b->isInteractable = buttonsLive && !playBlocked && DeckPlayable();
}

// The refusals are tested here as well as through the button's state, so a direct call cannot
// start a second round or one with too few questions.
void UI_QuickGamePanelController::OnPlayButtonPressed() {
    if (RoundInside()) {
        Log::Warning("[Lobby] Play refused: a round is running");
        return;
    }
    if (!DeckPlayable()) {
        Log::Warning("[Lobby] Play refused: the chosen deck has too few questions for a round");
        return;
    }
    SceneObject* parent = panelTransform.Get();
    SceneObject* round = parent ? quickGamePrefab.Instantiate(parent) : nullptr;
    QuickGameUI* screen = round ? round->GetComponent<QuickGameUI>() : nullptr;
    if (!screen) {
        Log::Error("[Lobby] The round '" + quickGamePrefab.Name() + "' could not be started");
        // The template may have been created without a QuickGameUI on its root; that object is
        // removed. The lobby has not faded yet, so its buttons go on working.
        if (round) Owner()->GetEngine().Destroy(round);
        return;
    }
    // The round gets its way back to the lobby before the contents are hidden, since it is the
    // round that later asks for FadeIn or CompactPanel.
    screen->PassGameLobby(Owner());
    FadeOut();
}

} // namespace tw
