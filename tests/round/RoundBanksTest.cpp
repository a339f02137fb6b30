#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "RoundFixture.h"
#include "backends/sdl/SdlFontLibrary.h"
#include "backends/sdl/SdlFontMetrics.h"
#include "round/QuestionDecks.h"
#include "round/QuestionsScrObj.h"

using namespace tw;
using namespace tw::test;

namespace {

// The code points of a UTF-8 text (the banks are checked to be valid UTF-8 when loaded).
std::vector<char32_t> CodePoints(const std::string& s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? b : b & (0xFF >> (n + 1));
        for (int k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(n);
    }
    return out;
}

// Each bank loads (the four sets' and every deck's), holds at least 150 different questions,
// and every character of it has a glyph in both faces of the game's font, so no question shows
// a missing-glyph box.
TEST(RoundBanks, EveryBankHasAtLeast150DistinctQuestionsDrawableInTheGameFont) {
    Resources::SetRoot(TWINSAY_SOURCE_ASSETS);
    SdlFontLibrary fonts;
    std::string error;
    ASSERT_TRUE(fonts.LoadFolder((Resources::Root() / "fonts").string(), error)) << error;
    const SdlFontMetrics metrics(fonts);
    std::vector<std::string> paths = {"questions/Standard_English", "questions/Standard_Polish",
                                      "questions/Adults_English", "questions/Adults_Polish"};
    for (const QuestionDeck& deck : QuestionDecks::All(&error)) {
        if (deck.own) continue; // the players write it
        paths.push_back(deck.englishBank);
        paths.push_back(deck.polishBank);
    }
    ASSERT_GT(paths.size(), 4u) << error;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const auto bank = QuestionsScrObj::Load(path, error);
        ASSERT_NE(bank, nullptr) << error;
        const std::set<std::string> distinct(bank->questions.begin(), bank->questions.end());
        EXPECT_EQ(distinct.size(), bank->questions.size()) << "a question is written twice";
        EXPECT_GE(distinct.size(), 150u);
        std::set<char32_t> missing;
        for (const std::string& q : bank->questions)
            for (char32_t cp : CodePoints(q))
                for (const char* face : {"Bold", "Regular"})
                    if (!metrics.HasGlyph(face, cp)) missing.insert(cp);
        EXPECT_TRUE(missing.empty()) << "first missing code point: U+" << std::hex
                                     << static_cast<unsigned>(*missing.begin());
    }
}

// A round template whose bank cannot be used is refused when it is loaded, naming the bank's
// file, and leaves nothing in the scene.
TEST(RoundBanks, ABankThatCannotBeUsedRefusesTheRoundTemplateNamingItsFile) {
    struct Case {
        const char* name;
        std::optional<std::string> content; // none: no file at all
        const char* reason;
    };
    const Case cases[] = {
        {"Empty", std::string(), "holds no questions"},
        {"Blank", std::string("\n   \n\t\r\n"), "holds no questions"},
        {"Broken", std::string("A fruit that is yellow\n\xC5\n"), "line 2 is not valid UTF-8"},
        {"Missing", std::nullopt, "no file"},
    };
    static const bool registered = [] {
        RegisterRoundComponents();
        return true;
    }();
    (void)registered;
    const std::filesystem::path root =
        std::filesystem::path(TWINSAY_TEST_TMP) / ("banks-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "questions");
    Resources::SetRoot(root);
    Engine engine;
    CapturingLogSink log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = root / "questions" / (std::string(c.name) + ".txt");
        if (c.content) std::ofstream(file, std::ios::binary) << *c.content;
        const std::string json = R"({"components": [{"class": "QuickGameController", "settings":
            {"questions_pl": "questions/)" +
                                 std::string(c.name) + R"(", "questions_en": null}}]})";
        const auto t = Template::Parse("Round", json);
        ASSERT_NE(t, nullptr);
        std::string error;
        EXPECT_EQ(t->Instance(engine, nullptr, &error), nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find((root / "questions" / c.name).generic_string()), std::string::npos) << error;
        EXPECT_NE(error.find("questions_pl"), std::string::npos) << error;
        EXPECT_EQ(engine.RootCount(), 0u);
    }
    Resources::SetRoot(TWINSAY_SOURCE_ASSETS);
    std::filesystem::remove_all(root);
}

using RoundDraws = RoundFixture;

// Nothing remembers earlier draws: a bank of one question asks it six times and records it
// six times.
TEST_F(RoundDraws, AQuestionCanComeUpAgainInOneRound) {
    ASSERT_NE(StartRound(), nullptr);
    std::string error;
    QuickGameController* controller = Controller();
    controller->questions = QuestionsScrObj::Parse("The only question\n", "questions/One", error);
    ASSERT_NE(controller->questions, nullptr) << error;
    controller->PlayAgain();
    for (int q = 0; q < 6; ++q) {
        RunUntil(engine->Time() + 5.5);
        controller->JinxAnswerButtonPressed();
        engine->Advance(0.8);
    }
    ASSERT_EQ(controller->answersData->size(), 6u);
    for (const AnswerData& a : *controller->answersData)
        EXPECT_EQ(a.question, "The only question");
}

} // namespace
