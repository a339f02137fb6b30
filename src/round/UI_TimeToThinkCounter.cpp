#include "round/UI_TimeToThinkCounter.h"

#include <string>

#include "engine/scene/Tween.h"
#include "engine/system/Sound.h"
#include "engine/templates/ClassBuilder.h"
#include "round/QuickGameUI.h"

namespace tw {

void UI_TimeToThinkCounter::BindMethods() {
    Registry::Class<UI_TimeToThinkCounter>("UI_TimeToThinkCounter")
        .Field("counter", &UI_TimeToThinkCounter::counter)
        .Handler("FadeIn", &UI_TimeToThinkCounter::FadeIn)
        .Handler("ResetCounter", &UI_TimeToThinkCounter::ResetCounter);
}

void UI_TimeToThinkCounter::Awake() {
    counterText.Reset(Owner()->GetComponent<Text>());
    rectTransform.Reset(Owner());
    canvasGroup.Reset(Owner()->GetComponent<CanvasGroup>());
}

void UI_TimeToThinkCounter::FadeIn() {
    Tween::Value(this, 0.f, 1.f, 0.4f)
        .OnUpdate(&UI_TimeToThinkCounter::FadingTween)
        .Delay(0.9f)
        .OnComplete(&UI_TimeToThinkCounter::AnimateDigit);
}

// Each digit ticks as it starts its count: 3, 2 and 1, 0.4 s apart.
void UI_TimeToThinkCounter::AnimateDigit() {
    Sound::Play(SoundCue::Tick);
    Tween::Value(this, 0.f, 1.f, 0.4f)
        .OnUpdate(&UI_TimeToThinkCounter::AnimatingDigitTween)
        .OnComplete(&UI_TimeToThinkCounter::NextDigit);
}

void UI_TimeToThinkCounter::NextDigit() {
    --counter;
    if (counter == 0) {
        if (QuickGameUI::OnThinkTimerCompleted.ListenerCount() > 0)
            QuickGameUI::OnThinkTimerCompleted.Invoke();
        FadingTween(0.f); // gone at once, no fade-out
        return;
    }
    if (counterText) counterText->text = std::to_string(counter);
    AnimatingDigitTween(0.f); // each digit starts at full size
    AnimateDigit();
}

void UI_TimeToThinkCounter::ResetCounter() {
    counter = START_COUNT;
    if (counterText) counterText->text = std::to_string(counter);
    AnimatingDigitTween(0.f);
}

void UI_TimeToThinkCounter::FadingTween(float value) {
    if (canvasGroup) canvasGroup->alpha = value;
}

void UI_TimeToThinkCounter::AnimatingDigitTween(float value) {
    if (rectTransform) rectTransform->Rect().SetUniformScale(1.f - 0.4f * value);
}

} // namespace tw
