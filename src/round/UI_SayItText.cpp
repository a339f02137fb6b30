#include "round/UI_SayItText.h"

#include "engine/scene/Tween.h"
#include "engine/system/Sound.h"
#include "engine/templates/ClassBuilder.h"

namespace tw {

void UI_SayItText::BindMethods() {
    Registry::Class<UI_SayItText>("UI_SayItText")
        .Handler("FadeIn", &UI_SayItText::FadeIn)
        .Handler("FadeOut", &UI_SayItText::FadeOut);
}

void UI_SayItText::Awake() {
    rectTransform.Reset(Owner());
    canvasGroup.Reset(Owner()->GetComponent<CanvasGroup>());
    FadingTween(0.f); // invisible at half size
}

void UI_SayItText::FadeIn() {
    Sound::Play(SoundCue::SayIt);
    Tween::Value(this, 0.f, 1.f, 0.4f).OnUpdate(&UI_SayItText::FadingTween).SetEase(Ease::OutQuad);
}

void UI_SayItText::FadeOut() {
    Tween::Value(this, 1.f, 0.f, 0.3f).OnUpdate(&UI_SayItText::FadingTween).SetEase(Ease::OutQuad);
}

void UI_SayItText::FadingTween(float value) {
    if (canvasGroup) canvasGroup->alpha = value;
    if (rectTransform) rectTransform->Rect().SetUniformScale(0.5f + 0.5f * value);
}

} // namespace tw
