// The round's length is one setting, the controller's: a template that makes it three has the
// screen count to three and the summary share matches among three.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RoundFixture.h"
#include "round/QuickGameController.h"
#include "round/QuickGameSummaryController.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

class RoundLength : public RoundFixture {};

TEST_F(RoundLength, AThreeQuestionTemplateCountsAndScoresThree) {
    // The shipped assets, with the quick game's round made three questions long.
    const fs::path assets = folder / "assets";
    fs::copy(TWINSAY_SOURCE_ASSETS, assets, fs::copy_options::recursive);
    std::string json = files::ReadWhole(assets / "templates" / "QuickGame.json").value_or("");
    const std::string setting = "\"useChosenDeck\": true,";
    ASSERT_NE(json.find(setting), std::string::npos);
    json.replace(json.find(setting), setting.size(), setting + "\n        \"questionsInRound\": 3,");
    ASSERT_TRUE(files::WriteWholeAtomic(assets / "templates" / "QuickGame.json", json).ok);
    Resources::SetRoot(assets);

    QuickGameUI* ui = StartRound();
    ASSERT_NE(ui, nullptr);
    QuickGameController* round = Controller();
    ASSERT_EQ(round->questionsInRound, 3);
    for (int n = 1; n <= 3; ++n) {
        RunFor(0.1);
        EXPECT_EQ(ui->questionNumberText->text, "Question " + std::to_string(n) + " / 3");
        round->JinxAnswerButtonPressed();
        RunFor(1.0);
    }
    ASSERT_NE(Summary(), nullptr) << "the summary comes after the third answer";
    const auto* summary = Summary()->GetComponent<QuickGameSummaryController>();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->GetScorePercentageOnQuestion(2), 100) << "three matches of three";
    EXPECT_EQ(summary->GetScorePercentageOnQuestion(0), 33);
}

} // namespace
} // namespace tw::test
