// How a round draws its questions: never one twice in a round, the run's unasked questions
// first until the bank has been gone through, and the same seed giving the same questions.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/system/Random.h"
#include "round/QuestionsScrObj.h"

namespace tw {
namespace {

QuestionBank BankOf(int size) {
    std::string text;
    for (int i = 1; i <= size; ++i)
        text += "Question " + std::to_string(i) + "\n";
    std::string error;
    auto bank = QuestionsScrObj::Parse(text, "test", error);
    EXPECT_NE(bank, nullptr) << error;
    return bank;
}

// Plays `rounds` rounds of `perRound` questions from `bank`, as the controller draws them.
std::vector<std::vector<std::string>> Play(const QuestionsScrObj& bank, int rounds, int perRound = 6) {
    std::vector<std::vector<std::string>> played;
    for (int r = 0; r < rounds; ++r) {
        std::vector<std::size_t> asked;
        played.emplace_back();
        for (int q = 0; q < perRound; ++q)
            played.back().push_back(bank.GetRandomQuestion(asked));
    }
    return played;
}

std::size_t Distinct(const std::vector<std::string>& questions) {
    return std::set<std::string>(questions.begin(), questions.end()).size();
}

// Six questions make exactly one round of all six, again and again; with seven, the second
// round opens with the one question the first did not ask, and no round repeats one.
TEST(QuestionDraw, NoRoundRepeatsAQuestionAndTheRunAsksTheUnaskedFirst) {
    Random::Seed(11);
    const QuestionBank six = BankOf(6);
    for (const auto& round : Play(*six, 20))
        EXPECT_EQ(Distinct(round), 6u);

    for (std::uint32_t seed = 1; seed <= 50; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Random::Seed(seed);
        const QuestionBank seven = BankOf(7);
        const auto rounds = Play(*seven, 8);
        std::set<std::string> first(rounds[0].begin(), rounds[0].end());
        ASSERT_EQ(first.size(), 6u);
        EXPECT_EQ(first.count(rounds[1][0]), 0u) << "the unasked question comes first";
        for (const auto& round : rounds)
            EXPECT_EQ(Distinct(round), 6u);
    }
}

// Over a run, every question is asked once before any is asked again, round boundaries or not.
TEST(QuestionDraw, ARunGoesThroughTheWholeBankBeforeAnyQuestionComesBack) {
    Random::Seed(3);
    const QuestionBank bank = BankOf(40);
    const auto rounds = Play(*bank, 13); // 78 draws: all 40, then 38 of a second pass
    std::vector<std::string> all;
    for (const auto& round : rounds)
        all.insert(all.end(), round.begin(), round.end());
    EXPECT_EQ(Distinct({all.begin(), all.begin() + 40}), 40u);
    for (const auto& round : rounds)
        EXPECT_EQ(Distinct(round), 6u);
}

// The shared generator alone decides: the same seed gives the same run.
TEST(QuestionDraw, TheSameSeedGivesTheSameQuestions) {
    Random::Seed(99);
    const auto a = Play(*BankOf(30), 4);
    Random::Seed(99);
    const auto b = Play(*BankOf(30), 4);
    EXPECT_EQ(a, b);
    Random::Seed(100);
    EXPECT_NE(Play(*BankOf(30), 4), a);
}

// A bank smaller than a round repeats only once all of it has been asked in that round.
TEST(QuestionDraw, ABankSmallerThanARoundGoesThroughItselfBeforeRepeating) {
    Random::Seed(5);
    const QuestionBank three = BankOf(3);
    const auto round = Play(*three, 1)[0];
    EXPECT_EQ(Distinct({round.begin(), round.begin() + 3}), 3u);
    EXPECT_EQ(Distinct({round.begin() + 3, round.end()}), 3u);
}

} // namespace
} // namespace tw
