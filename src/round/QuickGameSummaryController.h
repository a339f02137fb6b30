#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "round/IGameSummary.h"
#include "round/QuickGameSummaryScore.h"
#include "round/UI_QuickGameSummary_QuestionItem.h"

namespace tw {

class UI_Button;

// The round summary, on the root of its template. Rows appear every 0.5 s while the percentage
// counts up; at 3.0 s the round is counted as completed and the two buttons fade in, pressable
// from 3.4 s. Play again starts a new round in the same lobby and destroys the summary; back to
// menu has the lobby shrink away with the round and the summary inside it.
//
// At 3.0 s, with the ring at rest at the final score (it needs at most 2.8 s), the fanfare
// sounds (the big one for HIGH_SCORE_MATCHES or more matches), cutting the ring's sweep short
// if it still sounds, and the device gives a pulse.
class QuickGameSummaryController : public Component, public IGameSummary {
public:
    static constexpr float ROW_INTERVAL = 0.5f;
    static constexpr float ADULTS_BACK_BUTTON_X = -215.f;
    // The percentage divides by the length of a round, not by the answers seen so far.
    static constexpr float QUESTIONS_IN_ROUND = 6.f;
    static constexpr int HIGH_SCORE_MATCHES = 5;

    std::vector<Ref<UI_QuickGameSummary_QuestionItem>> summary_QuestionItems;
    Ref<CanvasGroup> actionButtonsCanvasGroup;
    Ref<UI_Button> backToMenuButton;
    Ref<UI_Button> playAgainButton;
    Ref<QuickGameSummaryScore> scoreController;

    static void BindMethods();

    void InitializeSummary(const SharedAnswerList& answerData) override;
    void PassGameLobby(SceneObject* lobby) override;
    void OnBackToMenuButtonPressed();
    void OnPlayAgainButtonPressed();

    void InitializeButtons();
    void SetButtonsInteraction(bool interactable);
    Routine FadeInSequence();
    // Share of matched answers among answers 0..questionIndex, out of six, in percent.
    int GetScorePercentageOnQuestion(int questionIndex) const;
    int MatchedAnswers() const;
    // The fanfare and the pulse of the final score.
    void CelebrateFinalScore();
    void FadeInActionButtons();
    void OnFadeInActionButtonsCompleted();
    void FadeOutActionButtons();
    void FadingActionButtons(float value);
    Routine WaitToDestroy();

    const SharedAnswerList& AnswerData() const { return answerData; }
    SceneObject* GameLobby() const { return gameLobby.Get(); }

protected:
    void Awake() override;

private:
    // Fades the buttons, the rows and the score out: the first steps of both ways out.
    void Leave();

    SharedAnswerList answerData;
    Ref<SceneObject> gameLobby;
    bool isLeaving = false;
};

} // namespace tw
