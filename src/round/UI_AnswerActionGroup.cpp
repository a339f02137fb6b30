#include "round/UI_AnswerActionGroup.h"

#include "engine/scene/Tween.h"
#include "engine/templates/ClassBuilder.h"
#include "widgets/GraphicsExtensions.h"
#include "widgets/UI_Button.h"

namespace tw {

void UI_AnswerActionGroup::BindMethods() {
    Registry::Class<UI_AnswerActionGroup>("UI_AnswerActionGroup")
        .Field("areAnswersTheSame_Text", &UI_AnswerActionGroup::areAnswersTheSame_Text)
        .Field("noButton_Text", &UI_AnswerActionGroup::noButton_Text)
        .Field("jinxButtonCanvasGroup", &UI_AnswerActionGroup::jinxButtonCanvasGroup)
        .Field("jinxButton", &UI_AnswerActionGroup::jinxButton)
        .Field("noButton", &UI_AnswerActionGroup::noButton);
}

void UI_AnswerActionGroup::Awake() {
    if (areAnswersTheSame_Text) GraphicsExtensions::SetAlpha(areAnswersTheSame_Text.Get(), 0.f);
    if (noButton_Text) GraphicsExtensions::SetAlpha(noButton_Text.Get(), 0.f);
    if (jinxButtonCanvasGroup) jinxButtonCanvasGroup->alpha = 0.f;
    SetButtonsInteraction(false);
}

void UI_AnswerActionGroup::FadeInGroupSequence() {
    FadeInCaption();
    FadeInButtons();
}

void UI_AnswerActionGroup::FadeOutGroup() {
    FadeOutCaption();
    FadeOutButtons();
}

void UI_AnswerActionGroup::SetButtonsInteraction(bool interactable) {
    if (jinxButton) jinxButton->isInteractable = interactable;
    if (noButton) noButton->isInteractable = interactable;
}

void UI_AnswerActionGroup::FadeInCaption() {
    Tween::Value(this, 0.f, 1.f, 0.3f).OnUpdate(&UI_AnswerActionGroup::CaptionTween);
}

void UI_AnswerActionGroup::FadeOutCaption() {
    Tween::Value(this, 1.f, 0.f, 0.4f).OnUpdate(&UI_AnswerActionGroup::CaptionTween);
}

void UI_AnswerActionGroup::FadeInButtons() {
    Tween::Value(this, 0.f, 1.f, 0.3f)
        .OnUpdate(&UI_AnswerActionGroup::FadingButtonsTween)
        .Delay(0.2f)
        .OnComplete(&UI_AnswerActionGroup::FadeInButtonsCompleted);
}

void UI_AnswerActionGroup::FadeOutButtons() {
    SetButtonsInteraction(false);
    Tween::Value(this, 1.f, 0.f, 0.4f).OnUpdate(&UI_AnswerActionGroup::FadingButtonsTween);
}

void UI_AnswerActionGroup::FadeInButtonsCompleted() {
    SetButtonsInteraction(true);
}

void UI_AnswerActionGroup::CaptionTween(float value) {
    if (areAnswersTheSame_Text) GraphicsExtensions::SetAlpha(areAnswersTheSame_Text.Get(), value);
}

void UI_AnswerActionGroup::FadingButtonsTween(float value) {
    if (noButton_Text) GraphicsExtensions::SetAlpha(noButton_Text.Get(), value);
    if (jinxButtonCanvasGroup) jinxButtonCanvasGroup->alpha = value;
}

} // namespace tw
