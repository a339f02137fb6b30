#include <cmath>
#include <functional>
#include <vector>

#include "RoundFixture.h"
#include "engine/scene/TweenStore.h"
#include "engine/ui/RectLayout.h"
#include "round/QuickGameSummaryController.h"
#include "round/UI_AnswerActionGroup.h"
#include "round/UI_SayItText.h"
#include "round/UI_TimeToThinkCounter.h"

using namespace tw;
using namespace tw::test;

namespace {

// What the timeline looks at, read from the real round template.
struct Screen {
    QuickGameUI* ui;
    CanvasGroup* number;
    RectTransform* numberRect;
    CanvasGroup* question;
    UI_TimeToThinkCounter* counter;
    CanvasGroup* sayIt;
    Text* caption;
    Text* noLabel;
    CanvasGroup* jinx;
    UI_Button* jinxButton;
    UI_Button* noButton;

    explicit Screen(QuickGameUI* s)
        : ui(s), number(s->questionNumberCanvasGroup.Get()), numberRect(&s->questionNumberRect->Rect()),
          question(s->questionCanvasGroup.Get()), counter(s->timeToThinkCounter.Get()),
          sayIt(s->sayItText->canvasGroup.Get()),
          caption(s->answerActionsGroup->areAnswersTheSame_Text.Get()),
          noLabel(s->answerActionsGroup->noButton_Text.Get()),
          jinx(s->answerActionsGroup->jinxButtonCanvasGroup.Get()),
          jinxButton(s->answerActionsGroup->jinxButton.Get()),
          noButton(s->answerActionsGroup->noButton.Get()) {}
    float Scale() const { return numberRect->UniformScale(); }
    float Y() const { return numberRect->anchoredPosition.y; }
};

bool Near(float a, float b, float eps = 1e-4f) {
    return std::fabs(a - b) <= eps;
}

// The question screen's timeline, in seconds after StartQuestion, each moment with what shows
// that it has happened. Every one is false when a question starts.
struct Moment {
    double at;
    const char* what;
    std::function<bool(const Screen&)> seen;
};
const std::vector<Moment> TIMELINE = {
    {0.0, "the number starts to fade in", [](const Screen& s) { return s.number->alpha > 0.f; }},
    {0.4, "the number is in, at full size",
     [](const Screen& s) { return s.number->alpha == 1.f && s.Scale() == 1.f; }},
    {0.4, "the number starts to slide up", [](const Screen& s) { return s.Y() > 160.f; }},
    {1.1, "dimming and shrinking end",
     [](const Screen& s) { return Near(s.number->alpha, 0.3f, 1e-6f) && Near(s.Scale(), 0.65f, 1e-6f); }},
    {1.4, "the number is at the top", [](const Screen& s) { return Near(s.Y(), 800.f, 1e-3f); }},
    {1.9, "the question text starts to fade in", [](const Screen& s) { return s.question->alpha > 0.f; }},
    {2.3, "the countdown starts to fade in",
     [](const Screen& s) { return s.counter->canvasGroup->alpha > 0.f; }},
    {2.7, "digit 3 starts to shrink",
     [](const Screen& s) {
         return s.counter->counter == 3 && s.counter->rectTransform->Rect().UniformScale() < 1.f;
     }},
    {3.1, "digit 2", [](const Screen& s) { return s.counter->counterText->text == "2"; }},
    {3.5, "digit 1", [](const Screen& s) { return s.counter->counterText->text == "1"; }},
    {3.9, "the countdown vanishes at once",
     [](const Screen& s) { return s.counter->counter == 0 && s.counter->canvasGroup->alpha == 0.f; }},
    {3.9, "the say-it prompt starts to fade in", [](const Screen& s) { return s.sayIt->alpha > 0.f; }},
    {4.9, "the prompt starts to go, the caption to come",
     [](const Screen& s) { return s.sayIt->alpha < 1.f && s.caption->color.a > 0.f; }},
    {5.1, "the buttons start to fade in", [](const Screen& s) { return s.jinx->alpha > 0.f; }},
    {5.4, "both buttons react",
     [](const Screen& s) { return s.jinxButton->isInteractable && s.noButton->isInteractable; }},
};

using RoundTimeline = RoundFixture;

// Six questions answered through the real buttons. Each question's moments are measured from
// its own nominal start (creation, then 0.8 s after the frame of the answer before), so a
// frame lost at any link of the chain would show, and add up, by question 6.
TEST_F(RoundTimeline, EveryMomentWithinAFrameOfItsNominalTimeAndNoDriftByQuestionSix) {
    QuickGameUI* ui = StartRound();
    ASSERT_NE(ui, nullptr) << log.Dump();
    const Screen s(ui);
    QuickGameController* controller = Controller();
    double start = engine->Time();

    for (int q = 1; q <= 6; ++q) {
        SCOPED_TRACE("question " + std::to_string(q));
        EXPECT_EQ(controller->currentQuestionNo, q);
        EXPECT_EQ(controller->answersData->size(), static_cast<std::size_t>(q - 1));
        std::vector<double> seenAt(TIMELINE.size(), -1.0);
        while (engine->Time() < start + 6.0) {
            engine->Frame(FRAME);
            for (std::size_t m = 0; m < TIMELINE.size(); ++m)
                if (seenAt[m] < 0.0 && TIMELINE[m].seen(s)) seenAt[m] = engine->Time() - start;
            // The no label and the jinx button always share one alpha.
            ASSERT_EQ(s.noLabel->color.a, s.jinx->alpha);
        }
        for (std::size_t m = 0; m < TIMELINE.size(); ++m) {
            SCOPED_TRACE(TIMELINE[m].what);
            ASSERT_GE(seenAt[m], 0.0) << "never happened";
            EXPECT_GE(seenAt[m], TIMELINE[m].at - 1e-6);
            EXPECT_LE(seenAt[m], TIMELINE[m].at + ONE_FRAME);
        }

        // Alternate the buttons; the answer frame is the frame whose update ran the handler.
        const bool jinx = q % 2 == 1;
        const Vec2 target = ScreenRect(jinx ? s.jinxButton->Owner() : s.noButton->Owner()).Center();
        input->QueuePointerDown(target);
        engine->Frame(FRAME);
        input->QueuePointerUp(target);
        while (controller->answersData->size() < static_cast<std::size_t>(q)) {
            ASSERT_LT(engine->Time(), start + 7.0) << "the press was not accepted";
            engine->Frame(FRAME);
        }
        const double answeredAt = engine->Time();
        EXPECT_EQ(controller->answersData->back().isJinx, jinx);
        EXPECT_EQ(controller->answersData->back().question, s.ui->questionText->text);
        // One answer per question: both buttons are dead from the answer's own frame.
        EXPECT_FALSE(s.jinxButton->isInteractable);
        EXPECT_FALSE(s.noButton->isInteractable);
        if (q < 6) {
            EXPECT_EQ(Summary(), nullptr);
            start = answeredAt + 0.8;
        } else {
            // The sixth answer: the summary, over the round, in this very frame, with the
            // controller's own list; the back button goes dead.
            ASSERT_NE(Summary(), nullptr);
            EXPECT_EQ(Summary()->SiblingIndex(), Round()->SiblingIndex() + 1);
            auto* summary = Summary()->GetComponent<QuickGameSummaryController>();
            ASSERT_NE(summary, nullptr);
            EXPECT_EQ(summary->AnswerData(), controller->answersData);
            EXPECT_EQ(summary->GameLobby(), lobby);
            EXPECT_FALSE(ui->backButton->isInteractable);
            EXPECT_EQ(controller->currentQuestionNo, 7);
        }
    }
    // The number's caption of the last question, and no further question afterwards.
    EXPECT_EQ(ui->questionNumberText->text, "Question 6 / 6");
    engine->Advance(2.0);
    EXPECT_EQ(controller->currentQuestionNo, 7);
    EXPECT_EQ(controller->answersData->size(), 6u);
}

// A touch counts only from the moment both buttons react (5.4 s after StartQuestion).
TEST_F(RoundTimeline, PressesBeforeTheButtonsReactAreIgnoredAndLaterOnesAccepted) {
    struct Case {
        double at;
        bool jinx;
        bool accepted;
    };
    const Case cases[] = {
        {0.5, true, false},   {2.5, false, false}, {4.2, true, false},  {5.0, true, false},
        {5.38, false, false}, {5.42, true, true},  {5.42, false, true}, {9.0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("press at " + std::to_string(c.at) + (c.jinx ? " on jinx" : " on no"));
        if (Round()) {
            engine->Destroy(Round());
            engine->Frame(FRAME);
        }
        QuickGameUI* ui = StartRound();
        ASSERT_NE(ui, nullptr);
        const double start = engine->Time();
        RunUntil(start + c.at);
        UI_AnswerActionGroup* group = ui->answerActionsGroup.Get();
        Tap((c.jinx ? group->jinxButton : group->noButton)->Owner());
        engine->Advance(0.5);
        const auto& answers = *Controller()->answersData;
        ASSERT_EQ(answers.size(), c.accepted ? 1u : 0u);
        if (c.accepted) {
            EXPECT_EQ(answers[0].isJinx, c.jinx);
        }
    }
}

// A second touch on the other button right after an accepted one (before the first one's
// event has fired) changes nothing: one question takes one answer.
TEST_F(RoundTimeline, AQuickSecondPressOnTheOtherButtonIsNotASecondAnswer) {
    QuickGameUI* ui = StartRound();
    ASSERT_NE(ui, nullptr);
    RunUntil(engine->Time() + 5.5);
    UI_AnswerActionGroup* group = ui->answerActionsGroup.Get();
    Tap(group->jinxButton->Owner(), 0.0);
    Tap(group->noButton->Owner(), 0.0);
    engine->Advance(1.0);
    ASSERT_EQ(Controller()->answersData->size(), 1u);
    EXPECT_TRUE((*Controller()->answersData)[0].isJinx);
    EXPECT_EQ(Controller()->currentQuestionNo, 2);
}

// The back button at any stage: the round fades out in 0.2 s, the lobby is asked to fade in
// once, and nothing of the round is left: no object, tween, routine or listener, no summary.
TEST_F(RoundTimeline, TheBackButtonAtAnyStageLeavesNothingBehind) {
    struct Stage {
        const char* name;
        int answersBefore;
        double at; // seconds after the last question started
    };
    const Stage stages[] = {
        {"number fading in", 0, 0.2},
        {"number sliding", 0, 1.0},
        {"question fading in", 0, 2.0},
        {"countdown", 0, 3.0},
        {"say it", 0, 4.2},
        {"answer group fading in", 0, 5.0},
        {"awaiting the answer", 0, 6.0},
        {"between questions", 1, -0.4},
        {"question 3, countdown", 2, 3.2},
        {"question 6, awaiting the answer", 5, 6.0},
    };
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.name);
        lobbyController->fadeIns = 0;
        QuickGameUI* ui = StartRound();
        ASSERT_NE(ui, nullptr);
        QuickGameController* controller = Controller();
        double start = engine->Time();
        for (int a = 0; a < stage.answersBefore; ++a) {
            RunUntil(start + 5.5);
            controller->JinxAnswerButtonPressed();
            start = engine->Time() + 0.8;
        }
        RunUntil(start + stage.at);
        const Vec2 back = ScreenRect(ui->backButton->Owner()).Center();
        input->QueuePointerDown(back);
        engine->Frame(FRAME);
        input->QueuePointerUp(back);
        while (!ui->IsLeaving()) {
            ASSERT_LT(engine->Time(), start + stage.at + 1.0) << "the back button did not react";
            engine->Frame(FRAME);
        }
        const double pressedAt = engine->Time();
        while (Round())
            engine->Frame(FRAME);
        EXPECT_NEAR(engine->Time() - pressedAt, 0.2, ONE_FRAME);
        engine->Advance(2.0);
        EXPECT_EQ(lobbyController->fadeIns, 1);
        EXPECT_EQ(lobby->ChildCount(), 0u);
        EXPECT_EQ(engine->Tweens().RunningCount(), 0u);
        EXPECT_EQ(engine->Routines().RunningCount(), 0u);
        EXPECT_EQ(QuickGameUI::OnThinkTimerCompleted.ListenerCount(), 0u);
    }
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0) << log.Dump();
}

// After the sixth answer the back button is dead: a press that reaches it changes nothing.
TEST_F(RoundTimeline, TheBackButtonDoesNotReactWhileTheSummaryIsShown) {
    QuickGameUI* ui = StartRound();
    ASSERT_NE(ui, nullptr);
    for (int q = 0; q < 6; ++q) {
        RunUntil(engine->Time() + 5.5);
        Controller()->NoJinxAnswerButtonPressed();
        engine->Advance(0.8);
    }
    ASSERT_NE(Summary(), nullptr);
    Tap(ui->backButton->Owner());
    engine->Advance(1.0);
    EXPECT_NE(Round(), nullptr);
    EXPECT_NE(Summary(), nullptr);
    EXPECT_EQ(lobbyController->fadeIns, 0);
    // Even a press already under way when the round ended (its event still to come) is refused.
    ui->OnBackButtonPressed();
    engine->Advance(1.0);
    EXPECT_NE(Round(), nullptr);
    EXPECT_EQ(lobbyController->fadeIns, 0);
}

} // namespace
