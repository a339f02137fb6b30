#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "RoundFixture.h"
#include "core/DES.h"
#include "engine/scene/TweenStore.h"
#include "engine/ui/RectLayout.h"
#include "round/QuickGameSummaryController.h"
#include "round/UI_AnswerActionGroup.h"
#include "widgets/GradientEffect.h"

using namespace tw;
using namespace tw::test;

namespace {

class RoundSummary : public RoundFixture {
protected:
    QuickGameSummaryController* summary = nullptr;

    // The summary template as the question screen creates it, with these answers.
    QuickGameSummaryController* ShowSummary(const std::vector<bool>& jinx) {
        auto answers = std::make_shared<AnswerList>();
        for (std::size_t i = 0; i < jinx.size(); ++i)
            answers->emplace_back("Question number " + std::to_string(i + 1), jinx[i]);
        SceneObject* root = Template::Instantiate("QuickGameSummary", lobby);
        if (!root) return nullptr;
        summary = root->GetComponent<QuickGameSummaryController>();
        summary->InitializeSummary(answers);
        summary->PassGameLobby(lobby);
        return summary;
    }

    // Plays a round to its summary through the round template.
    void PlayToSummary(const std::string& templateName = "QuickGame") {
        ASSERT_NE(StartRound(templateName), nullptr) << log.Dump();
        for (int q = 0; q < 6; ++q) {
            RunUntil(engine->Time() + 5.5);
            Controller()->JinxAnswerButtonPressed();
            if (q < 5) engine->Advance(0.8);
        }
        ASSERT_NE(Summary(), nullptr);
        summary = Summary()->GetComponent<QuickGameSummaryController>();
    }

    // The completed-games counter as the player data file holds it; -1 when unreadable.
    int SavedCompletedGames() const {
        std::ifstream in(folder / "userPreferences.dat", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const auto json = DES::DecryptFromBase64(text.str(), UserPreferences::DESKey);
        const auto data = json ? PlayerData::FromJson(*json) : std::nullopt;
        return data ? data->completedGamesNumber : -1;
    }
};

// Rows, row colours and the percentage's targets as the rows come in, 0.5 s apart; the
// number counts to the last one a point a frame, the ring stops at most 0.01 past it.
TEST_F(RoundSummary, RowsAndPercentagesForAllNoneAndSomeMatched) {
    struct Case {
        const char* name;
        std::vector<bool> jinx;
        std::vector<int> targets;
    };
    const Case cases[] = {
        {"all matched", {true, true, true, true, true, true}, {17, 33, 50, 67, 83, 100}},
        {"none matched", {false, false, false, false, false, false}, {0, 0, 0, 0, 0, 0}},
        {"mixed", {true, false, true, true, false, false}, {17, 17, 33, 50, 50, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < lobby->ChildCount(); ++i)
            engine->Destroy(lobby->Child(i));
        engine->Frame(FRAME);
        ASSERT_NE(ShowSummary(c.jinx), nullptr) << log.Dump();
        QuickGameSummaryScore* score = summary->scoreController.Get();
        const std::string initialText = score->scoreText->text;
        const double t0 = engine->Time();
        std::vector<int> targets;
        int lastNumber = 0;
        for (int row = 0; row < 6; ++row) {
            targets.push_back(score->scoreTarget);
            while (engine->Time() + FRAME / 2 < t0 + 0.5 * (row + 1)) {
                engine->Frame(FRAME);
                // Only upwards, at most one point a frame.
                ASSERT_GE(score->currentScoreNumber, lastNumber);
                ASSERT_LE(score->currentScoreNumber, lastNumber + 1);
                lastNumber = score->currentScoreNumber;
            }
        }
        EXPECT_EQ(targets, c.targets);
        engine->Advance(3.0);
        const int final = c.targets.back();
        EXPECT_EQ(score->currentScoreNumber, final);
        EXPECT_EQ(score->scoreText->text,
                  final == 0 ? initialText : std::to_string(final) + "<size=120>%</size>");
        const float fill = score->circle->fillAmount;
        EXPECT_GE(fill + 1e-6f, final / 100.f);
        EXPECT_LE(fill, final / 100.f + 0.01f + 1e-6f);
        EXPECT_FLOAT_EQ(score->circleEnd->Rect().localEulerAngles.z, fill * -360.f);
        for (std::size_t i = 0; i < 6; ++i) {
            SCOPED_TRACE("row " + std::to_string(i + 1));
            UI_QuickGameSummary_QuestionItem* row = summary->summary_QuestionItems[i].Get();
            EXPECT_EQ(row->questionText->text, "Question number " + std::to_string(i + 1));
            EXPECT_EQ(row->questionText->color, (c.jinx[i] ? Color{1, 1, 1, 1} : row->wrongAnswerColor));
            EXPECT_EQ(row->questionGradient->Enabled(), c.jinx[i]);
            EXPECT_EQ(row->canvasGroup->alpha, 1.f);
        }
    }
}

// Where a row's text rests (centred, or at the start and the end of its scroll) no letter is
// hidden: a question that fits the row's mask shows whole, one wider than it shows its
// beginning EDGE_MARGIN inside the mask at the start and its end EDGE_MARGIN inside at the
// end. Read from the laid-out rectangles, frame by frame, with questions around the row's
// width (the test font gives 26 units a character at the rows' size).
TEST_F(RoundSummary, NoRowHidesALetterWhereItsTextRests) {
    const std::vector<std::string> questions = {
        "Something you pack for a sleepover",    // 884
        "Something that goes into a sandwich",   // 910
        "Something you learn to do as a child",  // 936
        "The first thing you do in the morning", // 962: just wider than the row
        "A famous person you would invite to dinner if you could pick anyone, alive or not",
        "A water sport",
    };
    auto answers = std::make_shared<AnswerList>();
    for (std::size_t i = 0; i < questions.size(); ++i)
        answers->emplace_back(questions[i], i % 2 == 0);
    SceneObject* root = Template::Instantiate("QuickGameSummary", lobby);
    ASSERT_NE(root, nullptr) << log.Dump();
    summary = root->GetComponent<QuickGameSummaryController>();
    summary->InitializeSummary(answers);
    summary->PassGameLobby(lobby);

    using Row = UI_QuickGameSummary_QuestionItem;
    constexpr float EPS = 0.01f;
    std::vector<int> startsSeen(6, 0), endsSeen(6, 0);
    const double t0 = engine->Time();
    while (engine->Time() < t0 + 40.0) {
        engine->Frame(FRAME);
        if (engine->Time() < t0 + 3.5) continue; // every row has come in and made its choice
        for (std::size_t i = 0; i < 6; ++i) {
            SCOPED_TRACE(questions[i]);
            Row* row = summary->summary_QuestionItems[i].Get();
            ASSERT_EQ(row->Viewport(), row->Owner());
            const Rect text = WorldRect(row->questionRectTransform.Get());
            const Rect mask = WorldRect(row->Viewport());
            if (i < 3) {
                ASSERT_GT(text.width, 860.f);
                ASSERT_LE(text.width, 960.f);
            }
            const bool fits = text.width <= mask.width;
            const bool inside = text.x >= mask.x - EPS && text.XMax() <= mask.XMax() + EPS;
            if (!row->shouldTextMove) {
                ASSERT_TRUE(inside) << text.x << ".." << text.XMax() << " in " << mask.x << ".." << mask.XMax();
                continue;
            }
            const float x = row->questionRectTransform->Rect().anchoredPosition.x;
            if (x == row->startPosX) {
                ++startsSeen[i];
                if (fits)
                    ASSERT_TRUE(inside) << "at the start: " << text.x << ".." << text.XMax() << " in " << mask.x
                                        << ".." << mask.XMax();
                else
                    ASSERT_NEAR(text.x, mask.x + Row::EDGE_MARGIN, EPS);
            }
            if (x == row->endPosX) {
                ++endsSeen[i];
                if (fits)
                    ASSERT_TRUE(inside) << "at the end: " << text.x << ".." << text.XMax() << " in " << mask.x
                                        << ".." << mask.XMax();
                else
                    ASSERT_NEAR(text.XMax(), mask.XMax() - Row::EDGE_MARGIN, EPS);
            }
            ASSERT_LE(x, row->startPosX);
            ASSERT_GE(x, row->endPosX);
        }
    }
    // The two wider questions went through their loop, resting at both ends.
    for (std::size_t i : {3u, 4u}) {
        EXPECT_GT(startsSeen[i], 0) << questions[i];
        EXPECT_GT(endsSeen[i], 0) << questions[i];
    }
}

// At 3.0 s the counter goes up by one and is in the file; the buttons fade in then and react
// from 3.4 s, not before. A later wait counts nothing more.
TEST_F(RoundSummary, TheRoundIsCountedAndSavedAtThreeSecondsAndTheButtonsReactAfter) {
    UserPreferences::instance(); // the store starts with the game, long before a round
    ASSERT_EQ(SavedCompletedGames(), 0);
    ASSERT_NE(ShowSummary({true, false, true, false, true, false}), nullptr);
    const double t0 = engine->Time();
    double savedAt = -1.0, buttonsAt = -1.0, liveAt = -1.0;
    while (engine->Time() < t0 + 5.0) {
        engine->Frame(FRAME);
        if (savedAt < 0 && SavedCompletedGames() == 1) savedAt = engine->Time() - t0;
        if (buttonsAt < 0 && summary->actionButtonsCanvasGroup->alpha > 0.f) buttonsAt = engine->Time() - t0;
        if (liveAt < 0 && summary->playAgainButton->isInteractable &&
            summary->backToMenuButton->isInteractable)
            liveAt = engine->Time() - t0;
    }
    EXPECT_NEAR(savedAt, 3.0, ONE_FRAME);
    EXPECT_NEAR(buttonsAt, 3.0, ONE_FRAME);
    EXPECT_NEAR(liveAt, 3.4, ONE_FRAME);
    EXPECT_EQ(UserPreferences::instance()->playerData.completedGamesNumber, 1);
    engine->Advance(5.0);
    EXPECT_EQ(SavedCompletedGames(), 1);
}

TEST_F(RoundSummary, PressesBeforeTheButtonsReactDoNothing) {
    ASSERT_NE(ShowSummary({true, true, false, false, true, true}), nullptr);
    const double t0 = engine->Time();
    for (double at : {0.5, 2.0, 3.2}) {
        RunUntil(t0 + at);
        Tap(summary->playAgainButton->Owner());
        Tap(summary->backToMenuButton->Owner());
    }
    engine->Advance(0.5);
    EXPECT_EQ(lobbyController->compacts, 0);
    EXPECT_EQ(lobby->ChildCount(), 1u);
    EXPECT_FALSE(summary->Owner()->IsDestroying());
}

// Play again: the summary goes 0.2 s after the press and the same round starts over at
// question 1 with no answers, its back button fading back in, pressable at once.
TEST_F(RoundSummary, PlayAgainStartsANewRoundInTheSameLobby) {
    PlayToSummary();
    SceneObject* round = Round();
    QuickGameUI* ui = round->GetComponent<QuickGameUI>();
    engine->Advance(3.5);
    Tap(summary->playAgainButton->Owner(), 0.0);
    // The press (when the button's grow-back ends): both buttons dead at once.
    while (summary->playAgainButton->isInteractable)
        engine->Frame(FRAME);
    EXPECT_FALSE(summary->backToMenuButton->isInteractable);
    const double pressedAt = engine->Time();
    while (Summary())
        engine->Frame(FRAME);
    EXPECT_NEAR(engine->Time() - pressedAt, 0.2, ONE_FRAME);
    EXPECT_EQ(Round(), round);
    QuickGameController* controller = Controller();
    EXPECT_TRUE(controller->answersData->empty());
    EXPECT_EQ(controller->currentQuestionNo, 1);
    EXPECT_EQ(ui->questionNumberText->text, "Question 1 / 6");
    EXPECT_TRUE(ui->backButton->isInteractable);
    EXPECT_EQ(ui->sequence.size(), 2u); // the new question's first stage is under way
    engine->Advance(0.3);
    EXPECT_EQ(ui->backButtonCanvasGroup->alpha, 1.f);
    EXPECT_EQ(lobbyController->compacts + lobbyController->fadeIns, 0);
    // The new round plays like the first.
    RunUntil(engine->Time() + 5.5);
    Tap(ui->answerActionsGroup->noButton->Owner());
    engine->Advance(0.3);
    ASSERT_EQ(controller->answersData->size(), 1u);
    EXPECT_FALSE((*controller->answersData)[0].isJinx);
}

// Back to menu: the buttons die, the rows and the score fade out, and the lobby is asked to
// shrink away; the summary neither destroys itself nor touches the round.
TEST_F(RoundSummary, BackToMenuHasTheLobbyCompactWithTheRoundInside) {
    PlayToSummary();
    engine->Advance(3.5);
    Tap(summary->backToMenuButton->Owner(), 0.0);
    const double pressedAt = engine->Time();
    while (lobbyController->compacts == 0) {
        ASSERT_LT(engine->Time(), pressedAt + 1.0) << "back to menu did not react";
        engine->Frame(FRAME);
    }
    EXPECT_FALSE(summary->playAgainButton->isInteractable);
    EXPECT_FALSE(summary->backToMenuButton->isInteractable);
    engine->Advance(0.3);
    EXPECT_EQ(lobbyController->compacts, 1);
    EXPECT_EQ(summary->actionButtonsCanvasGroup->alpha, 0.f);
    EXPECT_EQ(summary->scoreController->canvasGroup->alpha, 0.f);
    for (auto& row : summary->summary_QuestionItems)
        EXPECT_EQ(row->canvasGroup->alpha, 0.f);
    ASSERT_NE(Summary(), nullptr);
    EXPECT_EQ(Controller()->answersData->size(), 6u);
    // The lobby's panel goes at the end of its shrinking, and everything with it.
    engine->Destroy(lobby);
    engine->Frame(FRAME);
    EXPECT_EQ(engine->FindObject("Lobby"), nullptr);
    EXPECT_EQ(engine->Tweens().RunningCount(), 0u);
    EXPECT_EQ(engine->Routines().RunningCount(), 0u);
}

// The set decides the bank, by the game language, and the summary's buttons: in the adult set
// play again is shown and back to menu sits at x = -215 (the template lays the standard set out
// the same way, so its layout stands unchanged).
struct SetCase {
    const char* templateName;
    const char* language;
    const char* bank;
    bool adults;
};

class RoundSets : public RoundSummary, public ::testing::WithParamInterface<SetCase> {
protected:
    void SetUp() override {
        device.language = GetParam().language;
        RoundSummary::SetUp();
    }
};

TEST_P(RoundSets, TheSetAndTheLanguageChooseTheBankAndTheButtonLayout) {
    const SetCase& c = GetParam();
    PlayToSummary(c.templateName);
    QuickGameController* controller = Controller();
    EXPECT_EQ(controller->questions->Path(), c.bank);
    EXPECT_EQ(Globals::instance()->playingAdultsMode, c.adults);
    const auto& bank = controller->questions->questions;
    for (const AnswerData& a : *controller->answersData)
        EXPECT_NE(std::find(bank.begin(), bank.end(), a.question), bank.end()) << a.question;
    engine->Advance(3.5);
    SceneObject* play = summary->playAgainButton->Owner();
    EXPECT_TRUE(play->ActiveInHierarchy());
    EXPECT_EQ(summary->backToMenuButton->Owner()->Rect().anchoredPosition.x, -215.f);
    // Play again keeps the bank, whatever the game language has become meanwhile.
    GameLanguage::currentDeviceLanguageSystem =
        GameLanguage::currentDeviceLanguageSystem == SystemLanguage::English ? SystemLanguage::Polish
                                                                             : SystemLanguage::English;
    Tap(play, 0.0);
    engine->Advance(0.5);
    EXPECT_EQ(Summary(), nullptr);
    EXPECT_EQ(Controller()->questions->Path(), c.bank);
}

INSTANTIATE_TEST_SUITE_P(Round, RoundSets,
                         ::testing::Values(SetCase{"QuickGame", "English", "questions/Standard_English",
                                                   false},
                                           SetCase{"QuickGame", "Polish", "questions/Standard_Polish", false},
                                           SetCase{"AdultsGame", "English", "questions/Adults_English", true},
                                           SetCase{"AdultsGame", "German", "questions/Adults_English", true},
                                           SetCase{"AdultsGame", "Polish", "questions/Adults_Polish", true}));

} // namespace
