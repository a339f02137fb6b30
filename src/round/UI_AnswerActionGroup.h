#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace tw {

class UI_Button;

// The answer group of the question screen: the caption asking whether both said the same
// thing, the jinx button (yes) and the no button. The two buttons react together and stop
// together: only once the group is fully shown, and never again once it starts to go.
// The no button shows nothing but its label, so the group fades it through that label's
// colour; the jinx button fades through its canvas group, always with the same alpha.
class UI_AnswerActionGroup : public Component {
public:
    Ref<Text> areAnswersTheSame_Text;
    Ref<Text> noButton_Text;
    Ref<CanvasGroup> jinxButtonCanvasGroup;
    Ref<UI_Button> jinxButton;
    Ref<UI_Button> noButton;

    static void BindMethods();

    // Caption, then the buttons 0.2 s later; the buttons react from the end of their fade-in,
    // 0.5 s after the call.
    void FadeInGroupSequence();
    // The buttons stop reacting at once; caption and buttons fade out in 0.4 s.
    void FadeOutGroup();
    void SetButtonsInteraction(bool interactable);

    void FadeInCaption();
    void FadeOutCaption();
    void FadeInButtons();
    void FadeOutButtons();
    void FadeInButtonsCompleted();
    void CaptionTween(float value);
    void FadingButtonsTween(float value);

protected:
    void Awake() override;
};

} // namespace tw
