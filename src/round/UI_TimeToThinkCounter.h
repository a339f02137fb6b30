#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace tw {

// The think countdown on the question screen: a digit that fades in and counts 3, 2, 1, each
// digit shrinking while it is shown, then tells every question screen through
// QuickGameUI::OnThinkTimerCompleted that the time to think is over. From FadeIn to that call:
// 0.9 s wait, 0.4 s fade-in, three digits of 0.4 s, 2.5 s in all, exactly once per FadeIn.
// Each digit ticks (the tick cue) when its 0.4 s begins.
//
// Sits on the countdown's text; the template shows it invisible with "3" at full size.
class UI_TimeToThinkCounter : public Component {
public:
    static constexpr int START_COUNT = 3;

    // Taken from the component's own scene object when created.
    Ref<Text> counterText;
    Ref<SceneObject> rectTransform; // the object whose rect's uniform scale animates each digit
    Ref<CanvasGroup> canvasGroup;
    int counter = START_COUNT;

    static void BindMethods();

    void FadeIn();
    // Back to 3 at full size, ready for the next question (the alpha stays as it is: 0).
    void ResetCounter();

    void AnimateDigit();
    void NextDigit();
    void FadingTween(float value);
    // Scale 1 at 0 down to 0.6 at 1.
    void AnimatingDigitTween(float value);

protected:
    void Awake() override;
};

} // namespace tw
