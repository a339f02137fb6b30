// Content checks on the question banks we ship (the standard and adult sets and the themed
// decks): enough questions, no question asked twice in other words (nor a themed deck's
// question that the standard set asks already), clean lines the question screen and the
// summary can show, and no word of the adult set outside it. The loader accepts far more than this (any UTF-8
// line up to 1 KB); these are the rules we hold our own writing to.
//
// The files are read as bytes, exactly as shipped; two questions are told apart by the game's
// own rule (QuestionRules::Normalise), which the players' own deck uses as well.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/system/Utf8.h"
#include "round/QuestionRules.h"

namespace {

// Fewest questions a bank may hold: a player meets a repeat rarely even over many rounds. A
// themed deck is smaller: 25 rounds before the run starts over.
constexpr std::size_t MIN_QUESTIONS = 400;
constexpr std::size_t MIN_DECK_QUESTIONS = 150;

// Longest question, in characters (code points). The question screen sets a question in Bold
// at 92 units, wrapped in a 960 × 740 box: lines are 115 × 1.05 units apart, so six lines fit
// (719 units) and a seventh would not. Measured with the game's font, our wording takes six
// lines from about 83 characters on, and the longest question we wrote (98 characters, Polish)
// takes six; 100 characters is where an ordinary sentence still fits. On the summary a row
// scrolls any question wider than its 860 units (about 33 characters at Bold 52); at 100
// characters the text is about 2,600 units wide, one pass takes about 18 s at 100 units a second,
// which is as long as we want a player to wait to read a row again.
constexpr std::size_t MAX_QUESTION_CHARS = 100;

enum class Language { English, Polish };

struct Bank {
    std::string file; // under assets/questions
    Language language;
    std::size_t minQuestions = MIN_QUESTIONS;
};

// The two standard banks come first.
const Bank BANKS[] = {
    {"Standard_English.txt", Language::English},
    {"Standard_Polish.txt", Language::Polish},
    {"Adults_English.txt", Language::English},
    {"Adults_Polish.txt", Language::Polish},
};

std::filesystem::path QuestionsFolder() {
    return std::filesystem::path(TWINSAY_SOURCE_ASSETS) / "questions";
}

// The themed decks' banks: every other NAME_English.txt and NAME_Polish.txt of the folder.
std::vector<Bank> DeckBanks() {
    std::vector<Bank> banks;
    for (const auto& entry : std::filesystem::directory_iterator(QuestionsFolder())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("Standard_") || name.starts_with("Adults_")) continue;
        if (name.ends_with("_English.txt")) banks.push_back({name, Language::English, MIN_DECK_QUESTIONS});
        if (name.ends_with("_Polish.txt")) banks.push_back({name, Language::Polish, MIN_DECK_QUESTIONS});
    }
    std::sort(banks.begin(), banks.end(), [](const Bank& a, const Bank& b) { return a.file < b.file; });
    return banks;
}

void PrintTo(const Bank& bank, std::ostream* os) {
    *os << bank.file;
}

// Words that belong to the adult set only, already normalised (see Normalise) and matched as
// whole words or whole phrases. Each has no innocent reading a standard question could use:
// "bed", "kiss", "date", "partner" or "malinka" (a small raspberry) stay out.
const std::vector<std::string_view> ENGLISH_ADULT_WORDS = {
    "sex",         "sexy",      "sexier",      "sexiest",         "sexual",     "naked",
    "nude",        "nudist",    "erotic",      "orgasm",          "condom",     "lingerie",
    "porn",        "horny",     "stripper",    "striptease",      "foreplay",   "kinky",
    "aphrodisiac", "threesome", "bed partner", "one night stand", "booty call", "skinny dipping",
    "drunk",       "hangover",
};
const std::vector<std::string_view> POLISH_ADULT_WORDS = {
    "seks",
    "seksu",
    "seksowny",
    "seksowna",
    "seksowne",
    "seksownego",
    "najseksowniejszy",
    "najseksowniejsza",
    "najseksowniejsze",
    "nago",
    "nagi",
    "nagie",
    "erotyczny",
    "erotyczna",
    "erotyczne",
    "orgazm",
    "prezerwatywa",
    "prezerwatywy",
    "striptiz",
    "porno",
    "nudystow",
    "kochanek",
    "kochanka",
    "partner w lozku",
    "przygoda na jedna noc",
    "pijany",
    "pijana",
    "pijani",
    "po pijaku",
    "kac",
    "kaca",
    "kacu",
    "kacem",
    "wodka",
    "wodki",
    "wodke",
};

const std::vector<std::string_view>& AdultWords(Language language) {
    return language == Language::English ? ENGLISH_ADULT_WORDS : POLISH_ADULT_WORDS;
}

std::optional<std::u32string> DecodeUtf8(std::string_view s) {
    return tw::utf8::Decode(s);
}

// Characters a question must not hold: controls (tab and CR among them), and spaces or marks
// that look like nothing or like a plain space (no-break and zero-width spaces, byte-order mark).
bool IsInvisible(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0xA0) || cp == 0xAD || (cp >= 0x2000 && cp <= 0x200F) ||
           (cp >= 0x2028 && cp <= 0x202F) || cp == 0x205F || cp == 0x3000 || cp == 0xFEFF;
}

// The game's own rule for telling two questions apart (the players' own deck refuses a
// duplicate by it too).
std::string Normalise(std::string_view question) {
    return tw::QuestionRules::Normalise(question);
}

// The first adult word or phrase among a question's normalised words, if any.
std::optional<std::string_view> FindAdultWord(std::string_view question, Language language) {
    const std::string padded = " " + Normalise(question) + " ";
    for (const std::string_view word : AdultWords(language))
        if (padded.find(" " + std::string(word) + " ") != std::string::npos) return word;
    return std::nullopt;
}

struct Line {
    std::size_t number; // from 1
    std::string text;
};

// The lines of a bank file; `endsWithNewline` tells whether the last line is terminated.
std::vector<Line> ReadLines(const std::string& bytes, bool& endsWithNewline) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back({lines.size() + 1, bytes.substr(start, end - start)});
        start = end + 1;
    }
    endsWithNewline = !bytes.empty() && bytes.back() == '\n';
    return lines;
}

class QuestionBankContent : public ::testing::TestWithParam<Bank> {
protected:
    void SetUp() override {
        path = QuestionsFolder() / GetParam().file;
        lines = ReadBank(path, endsWithNewline);
    }

    static std::vector<Line> ReadBank(const std::filesystem::path& path, bool& endsWithNewline) {
        std::ifstream in(path, std::ios::binary);
        EXPECT_TRUE(in) << "cannot open " << path;
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return ReadLines(bytes, endsWithNewline);
    }

    std::filesystem::path path;
    std::vector<Line> lines;
    bool endsWithNewline = false;
};

// Every line is one question of valid UTF-8 within the length limit, with single spaces
// between words and nothing invisible around or inside it, and the file ends with a newline.
TEST_P(QuestionBankContent, EveryLineIsOneCleanQuestionWithinTheLengthLimit) {
    EXPECT_GE(lines.size(), GetParam().minQuestions) << path;
    EXPECT_TRUE(endsWithNewline) << path << " does not end with a newline";
    for (const Line& line : lines) {
        SCOPED_TRACE("line " + std::to_string(line.number) + ": '" + line.text + "'");
        const auto cps = DecodeUtf8(line.text);
        ASSERT_TRUE(cps.has_value()) << "not valid UTF-8";
        EXPECT_FALSE(cps->empty()) << "empty line";
        if (cps->empty()) continue;
        EXPECT_LE(cps->size(), MAX_QUESTION_CHARS) << cps->size() << " characters";
        EXPECT_NE(cps->front(), U' ') << "leading space";
        EXPECT_NE(cps->back(), U' ') << "trailing space";
        EXPECT_EQ(line.text.find("  "), std::string::npos) << "double space";
        for (std::size_t i = 0; i < cps->size(); ++i)
            EXPECT_FALSE(IsInvisible((*cps)[i]))
                << "invisible character U+" << std::hex << static_cast<unsigned>((*cps)[i]) << std::dec
                << " at character " << i + 1;
    }
}

// No question comes twice, word for word or in other words: the same once case, accents,
// punctuation and articles are set aside ("A famous dog" and "Famous dog!").
TEST_P(QuestionBankContent, NoTwoQuestionsReadTheSameOnceNormalised) {
    std::map<std::string, const Line*> seen;
    for (const Line& line : lines) {
        const std::string key = Normalise(line.text);
        const auto [it, added] = seen.emplace(key, &line);
        if (added) continue;
        const Line& first = *it->second;
        ADD_FAILURE() << path.filename().string() << ": line " << first.number << " '" << first.text
                      << "' and line " << line.number << " '" << line.text << "' "
                      << (first.text == line.text ? "are the same question"
                                                  : "read the same once normalised ('" + key + "')");
    }
}

using DeckContent = QuestionBankContent;

// A themed deck asks nothing the standard set of its language asks already, in other words.
TEST_P(DeckContent, AsksNothingTheStandardSetAsks) {
    bool unused = false;
    const std::string standard =
        GetParam().language == Language::English ? "Standard_English.txt" : "Standard_Polish.txt";
    std::map<std::string, Line> asked;
    for (const Line& line : ReadBank(QuestionsFolder() / standard, unused))
        asked.emplace(Normalise(line.text), line);
    for (const Line& line : lines)
        if (const auto it = asked.find(Normalise(line.text)); it != asked.end())
            ADD_FAILURE() << path.filename().string() << ": line " << line.number << " '" << line.text
                          << "' and " << standard << " line " << it->second.number << " '" << it->second.text
                          << "' read the same once normalised";
}

using StandardBankContent = QuestionBankContent;

// A standard bank, and every themed deck, uses none of the adult set's words, in its own
// language.
TEST_P(StandardBankContent, UsesNoneOfTheAdultSetsWords) {
    for (const Line& line : lines)
        if (const auto word = FindAdultWord(line.text, GetParam().language))
            ADD_FAILURE() << path.filename().string() << ": line " << line.number << " '" << line.text
                          << "' uses the adult word '" << *word << "'";
}

std::string BankName(const ::testing::TestParamInfo<Bank>& info) {
    const std::string file = info.param.file;
    return file.substr(0, file.find('.'));
}

INSTANTIATE_TEST_SUITE_P(Shipped, QuestionBankContent, ::testing::ValuesIn(BANKS), BankName);
INSTANTIATE_TEST_SUITE_P(Shipped, StandardBankContent, ::testing::Values(BANKS[0], BANKS[1]), BankName);
INSTANTIATE_TEST_SUITE_P(Decks, QuestionBankContent, ::testing::ValuesIn(DeckBanks()), BankName);
INSTANTIATE_TEST_SUITE_P(Decks, DeckContent, ::testing::ValuesIn(DeckBanks()), BankName);
INSTANTIATE_TEST_SUITE_P(Decks, StandardBankContent, ::testing::ValuesIn(DeckBanks()), BankName);

// Every deck file is listed in the deck index with its partner in the other language, and
// the index names no file that is not there: a deck written but not listed is never played.
TEST(QuestionDeckIndex, ListsEveryDeckFileInBothLanguages) {
    std::ifstream in(QuestionsFolder() / "Decks.json", std::ios::binary);
    ASSERT_TRUE(in);
    const std::string index{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const Bank& bank : DeckBanks()) {
        const std::string resource = "\"questions/" + bank.file.substr(0, bank.file.size() - 4) + "\"";
        EXPECT_NE(index.find(resource), std::string::npos) << bank.file << " is not in Decks.json";
    }
    for (std::size_t at = index.find("\"questions/"); at != std::string::npos;
         at = index.find("\"questions/", at + 1)) {
        const std::size_t end = index.find('"', at + 1);
        const std::string file = index.substr(at + 11, end - at - 11) + ".txt";
        EXPECT_TRUE(std::filesystem::exists(QuestionsFolder() / file)) << file << " is named in Decks.json";
    }
}

// The checks above are only as good as the normalising: it must bring near-copies together
// and keep different questions apart.
TEST(QuestionBankNormalising, FoldsCaseAccentsPunctuationAndArticlesButKeepsWordsApart) {
    struct Case {
        const char* question;
        const char* normalised;
    };
    const Case cases[] = {
        {"A famous dog", "famous dog"},
        {"Famous  dog!", "famous dog"},
        {"The cheesiest pick-up line", "cheesiest pick up line"},
        {"A drink at a children's party", "drink at childrens party"},
        {"An excuse to stay home", "excuse to stay home"},
        {"ZAŻÓŁĆ GĘŚLĄ JAŹŃ", "zazolc gesla jazn"},
        {"Coś, co robisz w wannie", "cos co robisz w wannie"},
        {"Słynna femme fatale", "slynna femme fatale"},
        {"A dating profile photo cliché", "dating profile photo cliche"},
        {"Theatre, then anthem", "theatre then anthem"},
        {"Something you text your ex at 2 a.m.", "something you text your ex at 2 m"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Normalise(c.question), c.normalised) << c.question;
    EXPECT_NE(Normalise("Polska zupa"), Normalise("Polska rzeka"));
}

// Adult words match whole words and phrases only, so longer innocent words that contain one
// pass.
TEST(QuestionBankNormalising, AdultWordsMatchOnlyWholeWordsAndPhrases) {
    struct Case {
        const char* question;
        Language language;
        const char* word; // nullptr: none
    };
    const Case cases[] = {
        {"The SEXIEST accent", Language::English, "sexiest"},
        {"A county like Sussex or Essex", Language::English, nullptr},
        {"Something you do with a bed-partner", Language::English, "bed partner"},
        {"A partner and a bed", Language::English, nullptr},
        {"Najseksowniejszy akcent", Language::Polish, "najseksowniejszy"},
        {"Polski film: Seksmisja", Language::Polish, nullptr},
        {"Kąpiel nago", Language::Polish, "nago"},
        {"Coś, co kupujesz w kiosku", Language::Polish, nullptr},
        {"Najlepszy sposób na kaca", Language::Polish, "kaca"},
        {"Wódka", Language::Polish, "wodka"},
    };
    for (const Case& c : cases) {
        const auto found = FindAdultWord(c.question, c.language);
        if (c.word)
            EXPECT_EQ(found.value_or("(none)"), c.word) << c.question;
        else
            EXPECT_FALSE(found.has_value()) << c.question << " matched '" << *found << "'";
    }
}

} // namespace
