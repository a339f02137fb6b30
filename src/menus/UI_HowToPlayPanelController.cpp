/*
 * Shows a panel of rules whose contents appear in step with the panel component on the same
 * object. Awake hides the contents, picks the language and starts dimming the backdrop; the end of
 * the growth triggers FadeIn, and the end of that enables OK. Pressing OK asks the panel to
 * shrink, and only if it accepts do the contents and backdrop fade and the stored action run. The
 * panel component then destroys the object.
 */
#include "menus/UI_HowToPlayPanelController.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Tween.h"
#include "engine/templates/ClassBuilder.h"
#include "localisation/GameLanguage.h"
#include "menus/UI_DynamicPanelCreation.h"
#include "widgets/GraphicsExtensions.h"
#include "widgets/UI_Button.h"

namespace tw {

void UI_HowToPlayPanelController::BindMethods() {
    Registry::Class<UI_HowToPlayPanelController>("UI_HowToPlayPanelController")
        .Field("canvasGroup", &UI_HowToPlayPanelController::canvasGroup)
        .Field("fadeBackground", &UI_HowToPlayPanelController::fadeBackground)
        .Field("okButton", &UI_HowToPlayPanelController::okButton)
        .Field("textsPL_reference", &UI_HowToPlayPanelController::textsPL_reference)
        .Field("textsEN_prefab", &UI_HowToPlayPanelController::textsEN_prefab)
        .Handler("OnOkButtonPressed", &UI_HowToPlayPanelController::OnOkButtonPressed)
        .Handler("FadeIn", &UI_HowToPlayPanelController::FadeIn);
}

void UI_HowToPlayPanelController::Awake() {
    if (CanvasGroup* g = canvasGroup.Get()) g->alpha = 0.f;
    BackgroundFadingTween(0.f);
    Tween::Value(this, 0.f, 1.f, BACKGROUND_FADE_SECONDS)
        .OnUpdate(&UI_HowToPlayPanelController::BackgroundFadingTween);
    // Dead until OnFadeInCompleted, so that a press cannot close the panel before its contents can
    // be read.
    if (UI_Button* ok = okButton.Get()) ok->isInteractable = false;
    SetUpTextsGroup();
}

void UI_HowToPlayPanelController::OnEnable() {
    // The event is raised once, so this component must be enabled when the growth ends; otherwise
    // the contents stay transparent and OK stays dead.
    if (UI_DynamicPanelCreation* panel = Panel())
        panel->OnPanelExtendingCompleted.AddListener(this, &UI_HowToPlayPanelController::FadeIn, "FadeIn");
}

void UI_HowToPlayPanelController::OnDisable() {
    if (UI_DynamicPanelCreation* panel = Panel())
        panel->OnPanelExtendingCompleted.RemoveListener(this, &UI_HowToPlayPanelController::FadeIn);
}

UI_DynamicPanelCreation* UI_HowToPlayPanelController::Panel() const {
    return Owner()->GetComponent<UI_DynamicPanelCreation>();
}

// Replaces any earlier action. Whatever the action captures must still be valid when OK is
// pressed.
void UI_HowToPlayPanelController::SetOnOkButtonAction(std::function<void()> onOkButtonAction) {
    okButtonAction = std::move(onOkButtonAction);
}

// English replaces the Polish group; any other game language keeps it.
void UI_HowToPlayPanelController::SetUpTextsGroup() {
    SceneObject* polish = textsPL_reference.Get();
    // Recorded first, so the early returns below leave it naming the group that stays.
    textsGroup.Reset(polish);
    if (!polish || GameLanguage::currentDeviceLanguageSystem != SystemLanguage::English) return;
    SceneObject* english = textsEN_prefab.Instantiate(polish->Parent());
    if (!english) return; // refused (logged): the Polish group stays rather than none
    textsGroup.Reset(english);
    Owner()->GetEngine().Destroy(polish);
}

void UI_HowToPlayPanelController::FadeIn() {
    Tween::Value(this, 0.f, 1.f, FADE_IN_SECONDS)
        .OnUpdate(&UI_HowToPlayPanelController::FadingTween)
        .OnComplete(&UI_HowToPlayPanelController::OnFadeInCompleted);
}

void UI_HowToPlayPanelController::OnFadeInCompleted() {
    const UI_DynamicPanelCreation* panel = Panel();
    // The panel accepts a shrink as soon as its growth has ended, so one may begin during this
    // fade-in; OK must then stay dead.
    if (panel && panel->HasCompacted()) return;
    if (UI_Button* ok = okButton.Get()) ok->isInteractable = true;
}

void UI_HowToPlayPanelController::FadeOut() {
    if (UI_Button* ok = okButton.Get()) ok->isInteractable = false;
    Tween::Value(this, 1.f, 0.f, FADE_OUT_SECONDS).OnUpdate(&UI_HowToPlayPanelController::FadingTween);
}

void UI_HowToPlayPanelController::OnOkButtonPressed() {
    UI_DynamicPanelCreation* panel = Panel();
    // The panel accepts one shrink in its life, so a repeated press stops here and the action runs
    // at most once.
    if (!panel || !panel->CompactPanelBackToOrigin()) return;
    FadeOut();
    Tween::Value(this, 1.f, 0.f, BACKGROUND_FADE_SECONDS)
        .OnUpdate(&UI_HowToPlayPanelController::BackgroundFadingTween);
    // Runs at the press, without waiting for the 0.6 s shrink to end.
    if (okButtonAction) okButtonAction();
}

void UI_HowToPlayPanelController::FadingTween(float value) {
    if (CanvasGroup* g = canvasGroup.Get()) g->alpha = value;
}

void UI_HowToPlayPanelController::BackgroundFadingTween(float value) {
    // The tween's 0 to 1 is scaled to the maximum of 0.8: halfway, 0.5 gives an alpha of 0.4.
    GraphicsExtensions::SetAlpha(fadeBackground.Get(), maxFadeBackgroundAlpha * value);
}

} // namespace tw
