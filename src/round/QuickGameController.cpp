/*
 * Runs a round as a loop of show, answer and wait. Awake picks the bank and shows the first
 * question; a button press goes through Answer, which records the verdict and calls NextQuestion,
 * and that either starts the delay before the next question or has the screen build the summary.
 * The flag isAwaitingAnswer lets one press through per question. The answer list is shared with
 * the summary, which later calls PlayAgain to start over on the same controller.
 */
#include "round/QuickGameController.h"

#include "core/Globals.h"
#include "engine/system/Haptics.h"
#include "engine/system/Log.h"
#include "engine/system/Sound.h"
#include "engine/templates/ClassBuilder.h"
#include "localisation/GameLanguage.h"
#include "localisation/LanguageController.h"
#include "round/OurQuestions.h"
#include "round/QuestionDecks.h"
#include "round/QuickGameUI.h"

namespace tw {

// The current question, the counter and the answers are registered beside the settings, although
// the codec below refuses to read answers from a template. The round's index list and the awaiting
// flag are not registered.
void QuickGameController::BindMethods() {
    Registry::Class<QuickGameController>("QuickGameController")
        .Field("isAdultsMode", &QuickGameController::isAdultsMode)
        .Field("questions_pl", &QuickGameController::questions_pl)
        .Field("questions_en", &QuickGameController::questions_en)
        .Field("useChosenDeck", &QuickGameController::useChosenDeck)
        .Field("questions", &QuickGameController::questions)
        .Field("deck", &QuickGameController::deck)
        .Field("uiController", &QuickGameController::uiController)
        .Field("questionsInRound", &QuickGameController::questionsInRound)
        .Field("currentQuestionNo", &QuickGameController::currentQuestionNo)
        .Field("currentQuestion", &QuickGameController::currentQuestion)
        .Field("answersData", &QuickGameController::answersData)
        .Handler("JinxAnswerButtonPressed", &QuickGameController::JinxAnswerButtonPressed)
        .Handler("NoJinxAnswerButtonPressed", &QuickGameController::NoJinxAnswerButtonPressed)
        .Handler("PlayAgain", &QuickGameController::PlayAgain);
}

void QuickGameController::Awake() {
    if (Globals* globals = Globals::instance()) globals->playingAdultsMode = isAdultsMode;
    // The game language is resolved when the string tables come into being; make sure they have.
    LanguageController::instance();
    // Has to come before ShowQuestion, which draws from the bank chosen here, and after the
    // language is resolved, since the choice depends on it.
    ChooseBank();
    ShowQuestion(currentQuestionNo);
}

void QuickGameController::ChooseBank() {
    const SystemLanguage language = GameLanguage::currentDeviceLanguageSystem;
    // The template's bank is put in place first, so that the failure paths below can simply
    // return. The deck id is set only together with a deck's bank, so it stays empty on those
    // paths.
    questions = language == SystemLanguage::English ? questions_en : questions_pl;
    deck.clear();
    if (!useChosenDeck) return;
    const QuestionDeck* chosen = QuestionDecks::Chosen();
    if (!chosen) {
        Log::Error("[Round] No deck to play; the round's own questions are asked");
        return;
    }
    if (chosen->own) {
        const OurQuestions* ours = OurQuestions::instance();
        // A null instance and a set with questions still missing are treated alike: both keep the
        // template's bank.
        if (ours && ours->MissingToPlay() == 0) {
            questions = ours->AsBank();
            deck = chosen->id;
        } else {
            Log::Error("[Round] Our questions are too few for a round; the round's own questions are asked");
        }
        return;
    }
    std::string error;
    if (QuestionBank bank = QuestionsScrObj::Load(chosen->BankFor(language), error)) {
        questions = std::move(bank);
        deck = chosen->id;
    } else {
        Log::Error("[Round] The deck '" + chosen->id + "' cannot be played (" + error +
                   "); the round's own questions are asked");
    }
}

void QuickGameController::ShowQuestion(int questionNo) {
    // The draw also adds the question's index to askedInRound. Without a bank the text is empty,
    // but the round still runs and takes answers.
    currentQuestion = questions ? questions->GetRandomQuestion(askedInRound) : std::string();
    isAwaitingAnswer = true;
    if (QuickGameUI* ui = uiController.Get()) ui->StartQuestion(questionNo, currentQuestion);
}

void QuickGameController::JinxAnswerButtonPressed() {
    Answer(true);
}

void QuickGameController::NoJinxAnswerButtonPressed() {
    Answer(false);
}

void QuickGameController::Answer(bool isJinx) {
    // The buttons go dead with the first accepted press, but a second press already released
    // fires all the same; one question takes one answer.
    if (!isAwaitingAnswer) return;
    // Stays false through the delay until ShowQuestion sets it again, so presses between two
    // questions are dropped.
    isAwaitingAnswer = false;
    Sound::Play(isJinx ? SoundCue::Match : SoundCue::NoMatch);
    if (isJinx) Haptics::Pulse(Haptics::SHORT_PULSE_MS);
    // Must come before NextQuestion, which may hand the list to the summary in this same step; a
    // later save would leave the last answer out.
    SaveCurrentAnswerData(isJinx);
    if (QuickGameUI* ui = uiController.Get()) ui->ResetCanvasOnQuestionEnd();
    NextQuestion();
}

void QuickGameController::SaveCurrentAnswerData(bool isJinx) {
    answersData->emplace_back(currentQuestion, isJinx);
}

void QuickGameController::NextQuestion() {
    // The counter starts at 1. With 6 questions the first answer makes it 2 and starts the wait;
    // the sixth makes it 7, which is past the limit, and brings the summary.
    ++currentQuestionNo;
    if (currentQuestionNo <= questionsInRound) {
        StartRoutine(WaitToShowNextQuestion());
        return;
    }
    // The sixth answer: the summary comes in this very step, with no wait.
    if (QuickGameUI* ui = uiController.Get()) {
        ui->CreateSummaryPanel(answersData);
        ui->FadeOutBackButton();
    }
}

Routine QuickGameController::WaitToShowNextQuestion() {
    co_await WaitForSeconds(NEXT_QUESTION_DELAY);
    // Reads the counter after the wait; NextQuestion has already moved it on.
    ShowQuestion(currentQuestionNo);
}

void QuickGameController::PlayAgain() {
    // Empties the list in place, so a summary still holding it sees it empty too. The bank's run
    // memory is left alone, which makes the new round prefer questions not yet asked.
    answersData->clear();
    askedInRound.clear();
    currentQuestionNo = 1;
    ShowQuestion(currentQuestionNo); // the bank chosen when the controller was created
    if (QuickGameUI* ui = uiController.Get()) ui->FadeInBackButton();
}

// Refuses any value, even null, so a template that sets this field gets an error.
bool FieldCodec<SharedAnswerList>::Read(const Json&, SharedAnswerList&, std::string& e) {
    e = "the answers are recorded by the round, not set by a template";
    return false;
}

Json FieldCodec<SharedAnswerList>::Write(const SharedAnswerList& v) {
    Json a = Json::array();
    // A null list is written as an empty array, the same as a round with no answers yet.
    if (v)
        for (const AnswerData& answer : *v)
            a.push_back({{"question", answer.question}, {"isJinx", answer.isJinx}});
    return a;
}

} // namespace tw
