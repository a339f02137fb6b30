#include "menus/UI_AdultsGameLobby.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Tween.h"
#include "engine/system/Log.h"
#include "engine/templates/ClassBuilder.h"
#include "menus/UI_DynamicPanelCreation.h"
#include "menus/UI_MainMenu.h"
#include "round/QuickGameUI.h"
#include "widgets/UI_Button.h"

namespace tw {

void UI_AdultsGameLobby::BindMethods() {
    Registry::Class<UI_AdultsGameLobby>("UI_AdultsGameLobby")
        .Field("adultsGamePrefab", &UI_AdultsGameLobby::adultsGamePrefab)
        .Field("panelContentCanvasGroup", &UI_AdultsGameLobby::panelContentCanvasGroup)
        .Field("panelTransform", &UI_AdultsGameLobby::panelTransform)
        .Field("playButton", &UI_AdultsGameLobby::playButton)
        .Handler("FadeIn", &UI_AdultsGameLobby::FadeIn)
        .Handler("CompactPanel", &UI_AdultsGameLobby::CompactPanel)
        .Handler("OnPlayButtonPressed", &UI_AdultsGameLobby::OnPlayButtonPressed)
        .Handler("OnBackButtonPressed", &UI_AdultsGameLobby::OnBackButtonPressed);
}

void UI_AdultsGameLobby::Awake() {
    FadingTween(0.f);
    if (UI_Button* play = playButton.Get()) play->Owner()->SetActive(true);
    SetButtonsInteraction(false);
}

void UI_AdultsGameLobby::OnEnable() {
    if (UI_DynamicPanelCreation* panel = Panel())
        panel->OnPanelExtendingCompleted.AddListener(this, &UI_AdultsGameLobby::FadeIn, "FadeIn");
}

void UI_AdultsGameLobby::OnDisable() {
    if (UI_DynamicPanelCreation* panel = Panel())
        panel->OnPanelExtendingCompleted.RemoveListener(this, &UI_AdultsGameLobby::FadeIn);
}

UI_DynamicPanelCreation* UI_AdultsGameLobby::Panel() const {
    return Owner()->GetComponent<UI_DynamicPanelCreation>();
}

void UI_AdultsGameLobby::SetButtonsInteraction(bool interactable) {
    const CanvasGroup* contents = panelContentCanvasGroup.Get();
    if (!contents) return;
    buttonScratch.clear();
    contents->Owner()->GetComponentsInChildren(buttonScratch);
    for (UI_Button* button : buttonScratch)
        button->isInteractable = interactable;
}

void UI_AdultsGameLobby::FadingTween(float value) {
    if (CanvasGroup* g = panelContentCanvasGroup.Get()) g->alpha = value;
}

void UI_AdultsGameLobby::FadeIn() {
    Tween::Value(this, 0.f, 1.f, FADE_IN_SECONDS)
        .OnUpdate(&UI_AdultsGameLobby::FadingTween)
        .OnComplete(&UI_AdultsGameLobby::OnFadeInCompleted);
}

void UI_AdultsGameLobby::OnFadeInCompleted() {
    const UI_DynamicPanelCreation* panel = Panel();
    if (panel && panel->HasCompacted()) return;
    SetButtonsInteraction(true);
}

void UI_AdultsGameLobby::FadeOut() {
    SetButtonsInteraction(false);
    Tween::Value(this, 1.f, 0.f, FADE_OUT_SECONDS).OnUpdate(&UI_AdultsGameLobby::FadingTween);
}

// As in the quick-game lobby, a refused shrink changes nothing.
void UI_AdultsGameLobby::OnBackButtonPressed() {
    UI_DynamicPanelCreation* panel = Panel();
    if (!panel || !panel->CompactPanelBackToOrigin()) return;
    FadeOut();
    if (UI_MainMenu* menu = Owner()->GetEngine().FindFirst<UI_MainMenu>()) menu->FadeInCanvas();
}

void UI_AdultsGameLobby::CompactPanel() {
    UI_DynamicPanelCreation* panel = Panel();
    if (!panel || !panel->CompactPanelBackToOrigin()) return;
    SetButtonsInteraction(false);
    if (UI_MainMenu* menu = Owner()->GetEngine().FindFirst<UI_MainMenu>()) menu->FadeInCanvas();
}

bool UI_AdultsGameLobby::RoundInside() const {
    const SceneObject* parent = panelTransform.Get();
    const QuickGameUI* round = parent ? parent->GetComponentInChildren<QuickGameUI>() : nullptr;
    return round && !round->Owner()->IsDestroying();
}

void UI_AdultsGameLobby::OnPlayButtonPressed() {
    if (RoundInside()) {
        Log::Warning("[Lobby] Play refused: a round is running");
        return;
    }
    SceneObject* parent = panelTransform.Get();
    SceneObject* round = parent ? adultsGamePrefab.Instantiate(parent) : nullptr;
    QuickGameUI* screen = round ? round->GetComponent<QuickGameUI>() : nullptr;
    if (!screen) {
        Log::Error("[Lobby] The round '" + adultsGamePrefab.Name() + "' could not be started");
        if (round) Owner()->GetEngine().Destroy(round);
        return;
    }
    screen->PassGameLobby(Owner());
    FadeOut();
}

} // namespace tw
