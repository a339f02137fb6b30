/*
 * Shows the result of a finished round and leads on to the menu or to another round.
 * InitializeSummary fills the rows and starts a sequence that reveals them one at a time while the
 * score moves, then celebrates and fades the action buttons in. The buttons take presses only once
 * that fade has ended. Either press goes through Leave, which sets isLeaving so that a second
 * press does nothing. The answers are the round's own shared list, not a copy.
 */
#include "round/QuickGameSummaryController.h"

#include <cmath>

#include "core/Globals.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Tween.h"
#include "engine/system/Haptics.h"
#include "engine/system/Log.h"
#include "engine/system/Sound.h"
#include "engine/templates/ClassBuilder.h"
#include "round/GameEndPermissions.h"
#include "round/IGameLobby.h"
#include "round/QuickGameController.h"
#include "widgets/UI_Button.h"

namespace tw {

void QuickGameSummaryController::BindMethods() {
    Registry::Class<QuickGameSummaryController>("QuickGameSummaryController")
        .Field("summary_QuestionItems", &QuickGameSummaryController::summary_QuestionItems)
        .Field("actionButtonsCanvasGroup", &QuickGameSummaryController::actionButtonsCanvasGroup)
        .Field("backToMenuButton", &QuickGameSummaryController::backToMenuButton)
        .Field("playAgainButton", &QuickGameSummaryController::playAgainButton)
        .Field("scoreController", &QuickGameSummaryController::scoreController)
        .Handler("OnBackToMenuButtonPressed", &QuickGameSummaryController::OnBackToMenuButtonPressed)
        .Handler("OnPlayAgainButtonPressed", &QuickGameSummaryController::OnPlayAgainButtonPressed)
        .Handler("PassGameLobby", &QuickGameSummaryController::PassGameLobby);
}

void QuickGameSummaryController::Awake() {
    InitializeButtons();
    // Invisible and dead from the start, so nobody can leave before the rows and the score have
    // been shown; OnFadeInActionButtonsCompleted turns the buttons on.
    FadingActionButtons(0.f);
    SetButtonsInteraction(false);
    if (scoreController) scoreController->FadeIn();
}

// Changes the layout for the adult set alone: it shows the play-again button and moves the back
// button along x to its place for that layout.
void QuickGameSummaryController::InitializeButtons() {
    Globals* globals = Globals::instance();
    if (!globals || !globals->playingAdultsMode) return; // the standard set keeps the template's layout
    if (UI_Button* play = playAgainButton.Get()) play->Owner()->SetActive(true);
    if (UI_Button* back = backToMenuButton.Get())
        back->Owner()->Rect().anchoredPosition.x = ADULTS_BACK_BUTTON_X;
}

void QuickGameSummaryController::SetButtonsInteraction(bool interactable) {
    if (backToMenuButton) backToMenuButton->isInteractable = interactable;
    if (playAgainButton) playAgainButton->isInteractable = interactable;
}

void QuickGameSummaryController::InitializeSummary(const SharedAnswerList& answers) {
    // Shares the list with the round, whose PlayAgain clears it in place, so the score must be
    // worked out before then.
    answerData = answers;
    const std::size_t available = answerData ? answerData->size() : 0;
    for (std::size_t i = 0; i < summary_QuestionItems.size(); ++i) {
        UI_QuickGameSummary_QuestionItem* row = summary_QuestionItems[i].Get();
        if (!row) continue;
        // A round always hands over one answer per row; a row without one stays empty.
        if (i < available)
            row->Initialize((*answerData)[i].question, (*answerData)[i].isJinx);
        else
            row->Initialize(std::string(), false);
    }
    // Started last, so the rows have their text before the first one fades in.
    StartRoutine(FadeInSequence());
}

// Must be called before the back button is pressed: the way back to the lobby goes through this
// reference.
void QuickGameSummaryController::PassGameLobby(SceneObject* lobby) {
    gameLobby.Reset(lobby);
}

// Takes one ROW_INTERVAL for each slot, including a slot whose row is gone, so the timing follows
// the length of the list. The wait after the last row lets its score step show before the fanfare.
Routine QuickGameSummaryController::FadeInSequence() {
    for (std::size_t i = 0; i < summary_QuestionItems.size(); ++i) {
        if (UI_QuickGameSummary_QuestionItem* row = summary_QuestionItems[i].Get()) row->FadeIn();
        const int percentage = GetScorePercentageOnQuestion(static_cast<int>(i));
        if (scoreController) scoreController->SetScoreTarget(percentage);
        co_await WaitForSeconds(ROW_INTERVAL);
    }
    CelebrateFinalScore();
    FadeInActionButtons();
    GameEndPermissions::OnLevelCompleted();
}

int QuickGameSummaryController::MatchedAnswers() const {
    int matched = 0;
    if (answerData)
        for (const auto& answer : *answerData)
            matched += answer.isJinx ? 1 : 0;
    return matched;
}

void QuickGameSummaryController::CelebrateFinalScore() {
    // Ends the sweep sound first, so that it does not run on under the fanfare.
    Sound::Stop(SoundCue::Sweep);
    // The choice rests on the number of matches, not on the percentage shown.
    Sound::Play(MatchedAnswers() >= HIGH_SCORE_MATCHES ? SoundCue::FanfareBig : SoundCue::Fanfare);
    Haptics::Pulse(Haptics::SCORE_PULSE_MS);
}

// The score after the rows up to questionIndex, as a share of the whole round, so it never falls
// as rows appear. With six answers and matches on the first and third, index 0 gives 1/6, rounded
// to 17; index 1 stays at 17; index 2 gives 2/6, or 33, and the rest stay there. An index past the
// last answer gives the final score.
int QuickGameSummaryController::GetScorePercentageOnQuestion(int questionIndex) const {
    int matched = 0;
    if (answerData)
        for (int i = 0; i <= questionIndex && i < static_cast<int>(answerData->size()); ++i)
            matched += (*answerData)[static_cast<std::size_t>(i)].isJinx ? 1 : 0;
    // Of the round's questions: the summary comes after the last answer, so the answers are as
    // many as the round's length (the controller's setting).
    const std::size_t asked = answerData && !answerData->empty()
                                  ? answerData->size()
                                  : static_cast<std::size_t>(QUESTIONS_IN_ROUND);
    const float share = static_cast<float>(matched) / static_cast<float>(asked);
    return static_cast<int>(std::lround(share * 100.f));
}

void QuickGameSummaryController::FadeInActionButtons() {
    // Raises the alpha from 0 to 1 in 0.4 s; the completion callback, not the updates, makes the
    // buttons answer to presses.
    Tween::Value(this, 0.f, 1.f, 0.4f)
        .OnUpdate(&QuickGameSummaryController::FadingActionButtons)
        .OnComplete(&QuickGameSummaryController::OnFadeInActionButtonsCompleted);
}

void QuickGameSummaryController::OnFadeInActionButtonsCompleted() {
    SetButtonsInteraction(true);
}

void QuickGameSummaryController::FadeOutActionButtons() {
    // Turned off before the fade begins, so that buttons on their way out take no new press.
    SetButtonsInteraction(false);
    Tween::Value(this, 1.f, 0.f, 0.2f).OnUpdate(&QuickGameSummaryController::FadingActionButtons);
}

// Serves both as the update step of the two tweens and as a direct setter in Awake.
void QuickGameSummaryController::FadingActionButtons(float value) {
    if (actionButtonsCanvasGroup) actionButtonsCanvasGroup->alpha = value;
}

void QuickGameSummaryController::Leave() {
    // Set before anything else and not reset here: a summary is left once, and both button
    // handlers test it.
    isLeaving = true;
    FadeOutActionButtons();
    for (auto& row : summary_QuestionItems)
        if (UI_QuickGameSummary_QuestionItem* r = row.Get()) r->FadeOut();
    if (scoreController) scoreController->FadeOut();
}

void QuickGameSummaryController::OnBackToMenuButtonPressed() {
    // The buttons go dead with the first press, but a press already released fires all the same.
    if (isLeaving) return;
    Leave();
    // The lobby's panel goes away at the end of its shrinking, with the round and this summary.
    SceneObject* lobby = gameLobby.Get();
    // Looks for the interface in the lobby object and its children, so this class need not know
    // which kind of lobby it returns to.
    IGameLobby* lobbyController = lobby ? lobby->GetComponentInChildren<IGameLobby>() : nullptr;
    if (lobbyController)
        lobbyController->CompactPanel();
    else
        Log::Error("[QuickGameSummaryController] no lobby to return to");
}

void QuickGameSummaryController::OnPlayAgainButtonPressed() {
    if (isLeaving) return;
    Leave();
    StartRoutine(WaitToDestroy());
}

Routine QuickGameSummaryController::WaitToDestroy() {
    // As long as the 0.2 s fade of the action buttons in Leave, so they are gone before the next
    // round begins.
    co_await WaitForSeconds(0.2f);
    Engine& engine = Owner()->GetEngine();
    if (QuickGameController* round = engine.FindFirst<QuickGameController>())
        round->PlayAgain();
    else
        Log::Error("[QuickGameSummaryController] no round controller to play again");
    // Comes last because it destroys the object this routine runs on; the engine is fetched and
    // the round restarted before that.
    engine.Destroy(Owner());
}

} // namespace tw
