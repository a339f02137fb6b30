#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/templates/FieldCodec.h"
#include "round/AnswerData.h"
#include "round/QuestionsScrObj.h"

namespace tw {

class QuickGameUI;

// The round controller, part of each round template: draws six questions at random from the
// set's bank in the game language, records the players' verdict on each, has the question
// screen show the next question 0.8 s after an answer, and after the sixth answer the summary.
// Each answer sounds its cue (match or no match) and a match gives a short pulse.
// Creating the round template starts the round; destroying it ends it and drops its answers.
class QuickGameController : public Component {
public:
    static constexpr float NEXT_QUESTION_DELAY = 0.8f;

    bool isAdultsMode = false; // template setting: the adult set's round
    QuestionBank questions_pl; // template setting
    QuestionBank questions_en; // template setting
    // Template setting: the banks come from the deck chosen in the quick-game lobby (the
    // template's own banks when no deck can be had).
    bool useChosenDeck = false;
    QuestionBank questions; // the bank in use, chosen when created
    std::string deck;       // the id of the deck in use; empty for the template's banks
    Ref<QuickGameUI> uiController;
    int questionsInRound = 6;
    int currentQuestionNo = 1;
    std::string currentQuestion;
    // The answers of the current round, in order; lent (not copied) to the summary.
    SharedAnswerList answersData = std::make_shared<AnswerList>();
    // The questions of `questions` this round has asked, by index: none is asked twice.
    std::vector<std::size_t> askedInRound;

    static void BindMethods();

    void JinxAnswerButtonPressed();
    void NoJinxAnswerButtonPressed();
    void PlayAgain();

    void SaveCurrentAnswerData(bool isJinx);
    void NextQuestion();
    Routine WaitToShowNextQuestion();

    // A question is on show and has not been answered yet.
    bool IsAwaitingAnswer() const { return isAwaitingAnswer; }

protected:
    void Awake() override;

private:
    void Answer(bool isJinx);
    void ChooseBank();
    void ShowQuestion(int questionNo);

    bool isAwaitingAnswer = false;
};

// The answer list in scene dumps: [{"question": ..., "isJinx": ...}, ...]. The round fills it;
// a template cannot.
template <> struct FieldCodec<SharedAnswerList> {
    static constexpr FieldKind kind = FieldKind::Custom;
    static std::string Name() { return "list of answers"; }
    static bool Read(const Json& j, SharedAnswerList& v, std::string& e);
    static Json Write(const SharedAnswerList& v);
};

} // namespace tw
