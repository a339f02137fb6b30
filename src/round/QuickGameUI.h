#pragma once

#include <deque>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/TemplateRef.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "round/AnswerData.h"

namespace tw {

class UI_AnswerActionGroup;
class UI_Button;
class UI_SayItText;
class UI_TimeToThinkCounter;

// The question screen, on the root of a round template. Every question runs the same
// sequence (seconds after StartQuestion):
//
//   0    the number fades in and grows at y = 160 (0.4 s)
//   0.4  it slides to y = 800 (1.0 s) while dimming to 0.3 and shrinking to 0.65 (0.7 s)
//   1.4  the countdown's and the question text's fade-ins are started, each after its delay
//   1.9  the question text fades in (1.0 s)
//   2.3  the countdown fades in showing 3, then 3, 2, 1 shrink 0.4 s each
//   3.9  the countdown ends: the say-it prompt fades in
//   4.9  the prompt fades out; the caption and then the answer buttons fade in
//   5.4  the answer buttons react
//
// The first three stages are queued in `sequence`, each started by the completion of the tween
// that ends the stage before; the countdown reports its end through the class-wide
// OnThinkTimerCompleted; a timed routine holds the prompt for a second. All tweens run on this
// screen's own scene object.
class QuickGameUI : public Component {
public:
    using Step = void (QuickGameUI::*)();

    static constexpr float NUMBER_LOW_Y = 160.f;
    static constexpr float NUMBER_TRAVEL = 640.f; // to y = 800
    static constexpr int QUESTIONS_IN_ROUND = 6;
    static constexpr const char* QUESTION_NUMBER_SECTION = "QuickGame_QuestionNumber";

    // Invoked by the think countdown when it reaches zero; every enabled question screen has
    // its ThinkTimerCompleted in it.
    static inline Event OnThinkTimerCompleted;

    TemplateRef gameSummaryPrefab;
    Ref<Text> questionNumberText;
    Ref<SceneObject> questionNumberRect; // its anchored y and uniform scale animate
    Ref<CanvasGroup> questionNumberCanvasGroup;
    Ref<Text> questionText;
    Ref<CanvasGroup> questionCanvasGroup;
    Ref<UI_TimeToThinkCounter> timeToThinkCounter;
    Ref<UI_SayItText> sayItText;
    Ref<UI_AnswerActionGroup> answerActionsGroup;
    Ref<CanvasGroup> rootCanvasGroup;
    Ref<CanvasGroup> backButtonCanvasGroup;
    Ref<UI_Button> backButton;
    // The stages of the current question still to run.
    std::deque<Step> sequence;

    static void BindMethods();

    void StartQuestion(int questionNo, const std::string& question);
    void ShowQuestion();
    void ThinkTimerCompleted();
    void ResetCanvasOnQuestionEnd();
    void OnBackButtonPressed();
    void FadeOutRootCanvasGroup();
    void FadeOutBackButton();
    void FadeInBackButton();
    // Creates the summary over this screen and hands it the round's answers and the lobby.
    void CreateSummaryPanel(const SharedAnswerList& answersData);
    void PassGameLobby(SceneObject* lobby);

    SceneObject* GameLobby() const { return gameLobby.Get(); }
    // The summary this screen created, while it exists.
    SceneObject* SummaryPanel() const { return summaryPanel.Get(); }
    // The back button was pressed and the round is fading out.
    bool IsLeaving() const { return isLeaving; }

    void CheckForNextActionInSequence();
    void FadeInQuestionNumber();
    void MoveQuestionNumberToTop();
    void DimAndScaleQuestionNumber(float time);
    void DimQuestionNumber();
    void FadeInQuestionText();
    void FadeOutQuestionText();
    Routine WaitToShowAnswerButtons();
    void OnFadeOutRootCanvasCompleted();

    // Number alpha = v and scale = 0.5 + 0.5 v.
    void FadingQuestionNumberTween(float v);
    // Number anchored y = 160 + 640 v.
    void MovingQuestionNumberTween(float v);
    // Number alpha = v only.
    void DimmingQuestionNumberTween(float v);
    void FadingQuestionText(float alpha);
    void FadingOutRootCanvasGroupTween(float value);
    void FadingBackButtonTween(float value);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<SceneObject> gameLobby;
    Ref<SceneObject> summaryPanel;
    bool isLeaving = false;
};

} // namespace tw
