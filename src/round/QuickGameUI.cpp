#include "round/QuickGameUI.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Tween.h"
#include "engine/system/Log.h"
#include "engine/templates/ClassBuilder.h"
#include "localisation/LanguageController.h"
#include "round/IGameLobby.h"
#include "round/IGameSummary.h"
#include "round/QuickGameController.h"
#include "round/UI_AnswerActionGroup.h"
#include "round/UI_SayItText.h"
#include "round/UI_TimeToThinkCounter.h"
#include "widgets/UI_Button.h"

namespace tw {

void QuickGameUI::BindMethods() {
    Registry::Class<QuickGameUI>("QuickGameUI")
        .Field("gameSummaryPrefab", &QuickGameUI::gameSummaryPrefab)
        .Field("questionNumberText", &QuickGameUI::questionNumberText)
        .Field("questionNumberRect", &QuickGameUI::questionNumberRect)
        .Field("questionNumberCanvasGroup", &QuickGameUI::questionNumberCanvasGroup)
        .Field("questionText", &QuickGameUI::questionText)
        .Field("questionCanvasGroup", &QuickGameUI::questionCanvasGroup)
        .Field("timeToThinkCounter", &QuickGameUI::timeToThinkCounter)
        .Field("sayItText", &QuickGameUI::sayItText)
        .Field("answerActionsGroup", &QuickGameUI::answerActionsGroup)
        .Field("rootCanvasGroup", &QuickGameUI::rootCanvasGroup)
        .Field("backButtonCanvasGroup", &QuickGameUI::backButtonCanvasGroup)
        .Field("backButton", &QuickGameUI::backButton)
        .Handler("OnBackButtonPressed", &QuickGameUI::OnBackButtonPressed)
        .Handler("ShowQuestion", &QuickGameUI::ShowQuestion)
        .Handler("ThinkTimerCompleted", &QuickGameUI::ThinkTimerCompleted)
        .Handler("ResetCanvasOnQuestionEnd", &QuickGameUI::ResetCanvasOnQuestionEnd)
        .Handler("FadeOutRootCanvasGroup", &QuickGameUI::FadeOutRootCanvasGroup)
        .Handler("FadeOutBackButton", &QuickGameUI::FadeOutBackButton)
        .Handler("FadeInBackButton", &QuickGameUI::FadeInBackButton)
        .Handler("PassGameLobby", &QuickGameUI::PassGameLobby);
}

// ---- lifecycle ----

void QuickGameUI::Awake() {
    // The number needs no template state: invisible, at half size, at y = 160.
    FadingQuestionNumberTween(0.f);
    MovingQuestionNumberTween(0.f);
}

void QuickGameUI::OnEnable() {
    OnThinkTimerCompleted.AddListener(this, &QuickGameUI::ThinkTimerCompleted, "ThinkTimerCompleted");
}

void QuickGameUI::OnDisable() {
    OnThinkTimerCompleted.RemoveListener(this, &QuickGameUI::ThinkTimerCompleted);
}

// ---- the step list ----

void QuickGameUI::CheckForNextActionInSequence() {
    if (sequence.empty()) return;
    const Step step = sequence.front();
    (this->*step)();
    // A step only starts tweens, whose completions come in later frames, so the list has not
    // been entered again meanwhile; the object may have been marked, which changes nothing here.
    if (!sequence.empty()) sequence.pop_front();
}

void QuickGameUI::StartQuestion(int questionNo, const std::string& question) {
    MovingQuestionNumberTween(0.f); // the alpha is 0 already: set when created, or dimmed
    std::string prefix;
    if (LanguageController* language = LanguageController::instance())
        prefix = language->GetStringWithSpaces(QUESTION_NUMBER_SECTION);
    // The round's length is the controller's setting; the screen only reads it.
    const QuickGameController* round = Owner()->GetComponent<QuickGameController>();
    const int questionsInRound = round ? round->questionsInRound : QUESTIONS_IN_ROUND;
    if (questionNumberText)
        questionNumberText->text =
            prefix + std::to_string(questionNo) + " / " + std::to_string(questionsInRound);
    if (questionText) questionText->text = question;
    sequence.push_back(&QuickGameUI::FadeInQuestionNumber);
    sequence.push_back(&QuickGameUI::MoveQuestionNumberToTop);
    sequence.push_back(&QuickGameUI::ShowQuestion);
    CheckForNextActionInSequence();
}

// ---- the stages ----

void QuickGameUI::FadeInQuestionNumber() {
    Tween::Value(this, 0.f, 1.f, 0.4f)
        .OnUpdate(&QuickGameUI::FadingQuestionNumberTween)
        .SetEase(Ease::OutQuad)
        .OnComplete(&QuickGameUI::CheckForNextActionInSequence);
}

void QuickGameUI::MoveQuestionNumberToTop() {
    DimAndScaleQuestionNumber(0.7f);
    Tween::Value(this, 0.f, 1.f, 1.0f)
        .OnUpdate(&QuickGameUI::MovingQuestionNumberTween)
        .SetEase(Ease::OutQuad)
        .OnComplete(&QuickGameUI::CheckForNextActionInSequence);
}

void QuickGameUI::DimAndScaleQuestionNumber(float time) {
    Tween::Value(this, 1.f, 0.3f, time)
        .OnUpdate(&QuickGameUI::FadingQuestionNumberTween)
        .SetEase(Ease::OutQuad);
}

void QuickGameUI::ShowQuestion() {
    FadeInQuestionText();
}

void QuickGameUI::FadeInQuestionText() {
    if (timeToThinkCounter) timeToThinkCounter->FadeIn();
    Tween::Value(this, 0.f, 1.f, 1.0f)
        .OnUpdate(&QuickGameUI::FadingQuestionText)
        .Delay(0.5f)
        .OnComplete(&QuickGameUI::CheckForNextActionInSequence);
}

void QuickGameUI::ThinkTimerCompleted() {
    if (sayItText) sayItText->FadeIn();
    StartRoutine(WaitToShowAnswerButtons());
}

Routine QuickGameUI::WaitToShowAnswerButtons() {
    co_await WaitForSeconds(1.f);
    if (sayItText) sayItText->FadeOut();
    if (answerActionsGroup) answerActionsGroup->FadeInGroupSequence();
}

// ---- the end of a question ----

void QuickGameUI::ResetCanvasOnQuestionEnd() {
    if (timeToThinkCounter) timeToThinkCounter->ResetCounter();
    DimQuestionNumber();
    FadeOutQuestionText();
    if (answerActionsGroup) answerActionsGroup->FadeOutGroup();
}

void QuickGameUI::DimQuestionNumber() {
    const float current = questionNumberCanvasGroup ? questionNumberCanvasGroup->alpha : 0.f;
    Tween::Value(this, current, 0.f, 0.4f)
        .OnUpdate(&QuickGameUI::DimmingQuestionNumberTween)
        .SetEase(Ease::OutQuad);
}

void QuickGameUI::FadeOutQuestionText() {
    Tween::Value(this, 1.f, 0.f, 0.4f).OnUpdate(&QuickGameUI::FadingQuestionText);
}

// ---- leaving the round ----

void QuickGameUI::OnBackButtonPressed() {
    // Once the summary stands over the round, or the round is already going, the back button
    // has nothing left to do: a press that was still under way when the sixth answer came in
    // would otherwise destroy the round beneath a live summary.
    if (isLeaving || summaryPanel) return;
    isLeaving = true;
    // The round's other buttons go dead first, so nothing starts while it fades out.
    if (backButton) backButton->isInteractable = false;
    if (answerActionsGroup) answerActionsGroup->SetButtonsInteraction(false);
    FadeOutRootCanvasGroup();
}

void QuickGameUI::FadeOutRootCanvasGroup() {
    Tween::Value(this, 1.f, 0.f, 0.2f)
        .OnUpdate(&QuickGameUI::FadingOutRootCanvasGroupTween)
        .OnComplete(&QuickGameUI::OnFadeOutRootCanvasCompleted);
}

void QuickGameUI::OnFadeOutRootCanvasCompleted() {
    if (SceneObject* lobby = gameLobby.Get()) {
        if (IGameLobby* lobbyController = lobby->GetComponentInChildren<IGameLobby>())
            lobbyController->FadeIn();
        else
            Log::Error("[QuickGameUI] the lobby '" + lobby->Path() + "' has no IGameLobby component");
    } else {
        Log::Warning("[QuickGameUI] the round is left without a lobby to return to");
    }
    Owner()->GetEngine().Destroy(Owner());
}

void QuickGameUI::FadeOutBackButton() {
    if (backButton) backButton->isInteractable = false;
    Tween::Value(this, 1.f, 0.f, 0.3f).OnUpdate(&QuickGameUI::FadingBackButtonTween);
}

void QuickGameUI::FadeInBackButton() {
    if (backButton) backButton->isInteractable = true;
    Tween::Value(this, 0.f, 1.f, 0.3f).OnUpdate(&QuickGameUI::FadingBackButtonTween);
}

// ---- the summary ----

void QuickGameUI::CreateSummaryPanel(const SharedAnswerList& answersData) {
    // A round that is being left shows no summary: it would outlive the round.
    if (isLeaving) return;
    SceneObject* summary = gameSummaryPrefab.Instantiate(Owner()->Parent());
    if (!summary) return; // refused; the loader has logged why
    summaryPanel.Reset(summary);
    if (IGameSummary* s = summary->GetComponent<IGameSummary>())
        s->InitializeSummary(answersData);
    else
        Log::Error("[QuickGameUI] the summary template '" + gameSummaryPrefab.Name() +
                   "' has no IGameSummary on its root");
    if (IGameSummary* s = summary->GetComponent<IGameSummary>()) s->PassGameLobby(gameLobby.Get());
}

void QuickGameUI::PassGameLobby(SceneObject* lobby) {
    gameLobby.Reset(lobby);
}

// ---- update methods ----

void QuickGameUI::FadingQuestionNumberTween(float v) {
    if (questionNumberCanvasGroup) questionNumberCanvasGroup->alpha = v;
    if (questionNumberRect) questionNumberRect->Rect().SetUniformScale(0.5f + 0.5f * v);
}

void QuickGameUI::MovingQuestionNumberTween(float v) {
    if (questionNumberRect) questionNumberRect->Rect().anchoredPosition.y = NUMBER_LOW_Y + NUMBER_TRAVEL * v;
}

void QuickGameUI::DimmingQuestionNumberTween(float v) {
    if (questionNumberCanvasGroup) questionNumberCanvasGroup->alpha = v;
}

void QuickGameUI::FadingQuestionText(float alpha) {
    if (questionCanvasGroup) questionCanvasGroup->alpha = alpha;
}

void QuickGameUI::FadingOutRootCanvasGroupTween(float value) {
    if (rootCanvasGroup) rootCanvasGroup->alpha = value;
}

void QuickGameUI::FadingBackButtonTween(float value) {
    if (backButtonCanvasGroup) backButtonCanvasGroup->alpha = value;
}

} // namespace tw
