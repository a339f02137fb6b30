// The players' own deck: the rules each question keeps, the file it lives in, what merging a
// file or a shared link does, and the hostile input that must leave the deck as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/system/Deflate.h"
#include "round/DeckLink.h"
#include "round/OurQuestions.h"
#include "support/BinaryRun.h"
#include "support/ServiceFixture.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;
using Refusal = OurQuestions::Refusal;

// Checks the deck from both sides: tests change it through the service, then compare the bytes on
// disk with Saved(), or call Restart() to see what a new start reads back from them. The two
// parameterised suites derive from this fixture, so hostile text and damaged files go through the
// same helpers. DeckLinkTest needs no running services and stands apart, while the last test runs
// the program itself and judges it by its output, exit status and files.
class OurQuestionsTest : public ServiceFixture {
protected:
    fs::path File() const { return folder / "ourQuestions.txt"; }
    // "(none)" stands for a file that could not be read, so a missing file does not pass for an
    // empty deck.
    std::string Saved() const { return files::ReadWhole(File()).value_or("(none)"); }
    // Takes down the engine before the services are reset, then builds a new one, so the deck has
    // only its file to load from. Go on with the returned pointer, not with one fetched before the
    // call.
    OurQuestions* Restart() {
        engine.reset();
        ResetServices();
        engine.emplace();
        return OurQuestions::instance();
    }
    // Numbers the lines from 1, which keeps them distinct: Lines(2) gives "Question number
    // 1\nQuestion number 2\n". A second batch needs another stem, or its lines would be duplicates
    // of the first.
    static std::string Lines(int n, const std::string& stem = "Question number ") {
        std::string text;
        for (int i = 1; i <= n; ++i)
            text += stem + std::to_string(i) + "\n";
        return text;
    }
};

// What a player may type: the rules, and duplicates as the bank checker tells them.
TEST_F(OurQuestionsTest, EachQuestionKeepsTheRulesAndNoneComesTwice) {
    OurQuestions* deck = OurQuestions::instance();
    ASSERT_NE(deck, nullptr);
    ASSERT_TRUE(deck->Add("  Ulubiony kolor cioci Basi  ").ok());
    EXPECT_EQ(deck->Questions().front(), "Ulubiony kolor cioci Basi");
    struct Case {
        std::string text;
        Refusal refusal;
    };
    // Check() adds nothing, so each case meets the same one-question deck and their order does not
    // matter. Length is counted after trimming: 100 letters with two spaces on either side pass,
    // 101 letters do not. Bytes that are not UTF-8 are refused as Invisible, and angle brackets
    // alone are not Markup, as "<3 or 2>1" shows.
    const Case cases[] = {
        {"ulubiony KOLOR cioci Basi!", Refusal::Duplicate},
        {"   ", Refusal::Empty},
        {std::string(101, 'x'), Refusal::TooLong},
        {"  " + std::string(100, 'x') + "  ", Refusal::None},
        {std::string(50, 'x') + std::string(50, '\xC5'), Refusal::Invisible}, // not UTF-8
        {"Two\nlines", Refusal::NotOneLine},
        {"A bell\a", Refusal::Invisible},
        {"Right-to-left \u202Eevil", Refusal::Invisible},
        {"Zero\u200Bwidth", Refusal::Invisible},
        {"<script>alert(1)</script>", Refusal::Markup},
        {"Something bigger than <3 or 2>1", Refusal::None},
        {"Zażółć gęślą jaźń", Refusal::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(deck->Check(c.text).refusal, c.refusal);
    }
    // A duplicate's result also carries the position of the question it clashes with, here the
    // first.
    EXPECT_EQ(deck->Check("Ulubiony kolor cioci Basi").index, 0u);
    // Changing a question to itself, or to a new one, is no duplicate; to another's is.
    ASSERT_TRUE(deck->Add("Imię psa sąsiada").ok());
    EXPECT_TRUE(deck->Replace(0, "Ulubiony kolor cioci Basi").ok());
    // Accents and case are set aside, so this matches "Imię psa sąsiada" at index 1. The refusal
    // must leave question 0 as it was.
    EXPECT_EQ(deck->Replace(0, "imie psa sasiada").refusal, Refusal::Duplicate);
    EXPECT_TRUE(deck->Replace(0, "Ulubiona zupa cioci Basi").ok());
    // Only the two added questions are in the file, one per line with a closing newline; the texts
    // that merely passed Check() are not.
    EXPECT_EQ(Saved(), "Ulubiona zupa cioci Basi\nImię psa sąsiada\n");
}

// Every change is saved at once, and a removed question can be put back where it was.
TEST_F(OurQuestionsTest, ChangesAreSavedAtOnceAndARemovalCanBeUndone) {
    OurQuestions* deck = OurQuestions::instance();
    for (const char* q : {"One", "Two", "Three"})
        ASSERT_TRUE(deck->Add(q).ok());
    // Remove() hands back the text it took out, which together with the index is all that Insert()
    // needs to undo it. Indexes count from 0, so 1 is "Two".
    const std::string removed = deck->Remove(1);
    EXPECT_EQ(removed, "Two");
    EXPECT_EQ(Saved(), "One\nThree\n");
    ASSERT_TRUE(deck->Insert(1, removed).ok());
    EXPECT_EQ(Saved(), "One\nTwo\nThree\n");
    EXPECT_EQ(Restart()->Questions(), (std::vector<std::string>{"One", "Two", "Three"}));
    // Three questions are held and three more are needed, so a game takes six.
    EXPECT_EQ(Restart()->MissingToPlay(), 3u);
}

// The deck holds 500 at most; a merge past that adds what fits and says what did not.
TEST_F(OurQuestionsTest, TheDeckHoldsFiveHundredAtMost) {
    OurQuestions* deck = OurQuestions::instance();
    EXPECT_EQ(deck->MergeText(Lines(490)).added, 490u);
    // The new stem rules out duplicates, so only the cap is at work: 490 + 20 = 510, of which 10
    // fit and 10 are over.
    const OurQuestions::Merge merge = deck->MergeText(Lines(20, "Another question "));
    EXPECT_EQ(merge.added, 10u);
    EXPECT_EQ(merge.overCap, 10u);
    EXPECT_EQ(OurQuestions::Describe(merge), "added 10, 10 did not fit (a deck holds at most 500)");
    // A full deck refuses even a question that keeps all the other rules.
    EXPECT_EQ(deck->Check("One more").refusal, Refusal::Full);
    EXPECT_EQ(deck->Count(), 500u);
}

struct HostileCase {
    // Becomes the end of the test's name, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    const char* name;
    std::string text;
    const char* message; // what the player is told
};

class HostileDeckInput : public OurQuestionsTest, public ::testing::WithParamInterface<HostileCase> {};

// A file or link that holds anything but a deck's questions leaves the deck as it was, and
// says why; the same text, carried by a link, is refused the same way.
TEST_P(HostileDeckInput, LeavesTheDeckAsItWasWithAMessage) {
    const HostileCase& c = GetParam();
    OurQuestions* deck = OurQuestions::instance();
    // Two questions go in first, so that a lost or changed deck would show, and so that the
    // OnlyDuplicates case has something to repeat.
    ASSERT_EQ(deck->MergeText("Kept one\nKept two\n").added, 2u);
    const std::string before = Saved();
    const OurQuestions::Merge merge = deck->MergeText(c.text);
    EXPECT_EQ(merge.added, 0u);
    EXPECT_EQ(OurQuestions::Describe(merge), c.message);
    EXPECT_EQ(Saved(), before);
    const DeckLink::Decoded link =
        DeckLink::Decode("https://example.com/#deck=" + DeckLink::Encode({c.text}));
    // Decode() may refuse the text itself, as it does when the bytes are not UTF-8; then there is
    // nothing to merge. Otherwise the merge has to be the one that adds nothing.
    if (link.text) {
        EXPECT_EQ(deck->MergeText(*link.text).added, 0u);
    }
    EXPECT_EQ(Saved(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, HostileDeckInput,
    ::testing::Values(
        HostileCase{"Controls", "Fine\nA bell\a rings\n",
                    "line 2 holds a control, direction or invisible character"},
        HostileCase{"BidiOverride", "\u202Egnp.exe\n",
                    "line 1 holds a control, direction or invisible character"},
        HostileCase{"Html", "Fine\n<img src=x onerror=alert(1)>\n", "line 2 holds an HTML tag"},
        HostileCase{"InvalidUtf8", "Fine\n\xC3\x28\n",
                    "line 2 holds a control, direction or invisible character"},
        HostileCase{"TooLong", std::string(140, 'y') + "\n", "line 1 is longer than 100 characters"},
        HostileCase{"ThousandsOfLines",
                    [] {
                        std::string t;
                        // The 3000 lines all differ, so the count in the message owes nothing to
                        // duplicates. A text that exceeds the cap by itself is refused outright,
                        // unlike the 20 lines above that filled the last 10 places.
                        for (int i = 0; i < 3000; ++i)
                            t += "Line " + std::to_string(i) + "\n";
                        return t;
                    }(),
                    "it holds 3000 questions, and a deck holds at most 500"},
        HostileCase{"OnlyDuplicates", "kept one\nKEPT TWO!\nKept  one\n", "added 0, skipped 3 duplicates"}),
    [](const auto& info) { return std::string(info.param.name); });

// Links: what one makes, another reads; anything else is refused with a reason.
TEST(DeckLinkTest, CarriesADeckAndRefusesWhatIsNotOne) {
    const std::vector<std::string> questions = {"Ulubiony kolor cioci Basi", "Coś, co zawsze gubi tata 🙃",
                                                "A dish only Dad likes"};
    // The address already has a query and a fragment: the query must stay, and "#old" must give
    // way to the deck.
    const std::string url = DeckLink::Url("https://example.com/twinsay/?language=pl#old", questions);
    EXPECT_EQ(url.rfind("https://example.com/twinsay/?language=pl#deck=1.", 0), 0u) << url;
    // The same deck is read from the full link, from the fragment with and without its "#", and
    // from a fragment where another parameter comes first.
    for (const std::string& link : {url, url.substr(url.find('#')), url.substr(url.find('#') + 1),
                                    "https://example.com/#a=1&" + url.substr(url.find("deck="))}) {
        const DeckLink::Decoded d = DeckLink::Decode(link);
        ASSERT_TRUE(d.text) << d.error;
        EXPECT_EQ(*d.text,
                  "Ulubiony kolor cioci Basi\nCoś, co zawsze gubi tata 🙃\nA dish only Dad likes\n");
    }
    // Twenty million equal letters shrink to a small fraction of their size, so the link passes
    // the length check and has to be stopped while unpacking.
    const std::string bomb = deflate::ToBase64Url(deflate::Compress(std::string(20'000'000, 'a')));
    struct Case {
        std::string link;
        const char* error;
    };
    // The cases fail at successive stages: length, finding the deck, its kind, the Base64
    // alphabet, unpacking, and last the text. "AAAAAAAA" is good Base64 that does not unpack; \xff
    // never occurs in UTF-8, though that link unpacks well.
    const Case cases[] = {
        {"https://example.com/#deck=1." + std::string(10 << 20, 'A'), "the link is too long to hold a deck"},
        {"https://example.com/", "the link holds no deck"},
        {"https://example.com/#deck=", "the link holds no deck"},
        {"https://example.com/#deck=2.abc", "the link's deck is of an unknown kind"},
        {"https://example.com/#deck=1.ab$c", "the link's deck is damaged (not URL-safe Base64)"},
        {"https://example.com/#deck=1.AAAAAAAA",
         "the link's deck is damaged or too large (it does not unpack)"},
        {"https://example.com/#deck=1." + bomb.substr(0, 200000),
         "the link's deck is damaged or too large (it does not unpack)"},
        {"#deck=1." + deflate::ToBase64Url(deflate::Compress("\xff\xfe bad\n")),
         "the link's deck is not UTF-8 text"},
    };
    for (const Case& c : cases) {
        // The first link is over ten million characters long, so the trace shows only its start.
        SCOPED_TRACE(c.link.substr(0, 80));
        const DeckLink::Decoded d = DeckLink::Decode(c.link);
        EXPECT_FALSE(d.text);
        EXPECT_EQ(d.error, c.error);
    }
}

struct FileCase {
    const char* name;
    std::string content;
    std::size_t questions; // kept in the deck
    bool keptAside;
};

class OurQuestionsFile : public OurQuestionsTest, public ::testing::WithParamInterface<FileCase> {};

// Whatever the file holds, the game starts with the questions it can keep, and a file that was
// not all good is kept aside, never overwritten.
TEST_P(OurQuestionsFile, GivesTheGoodQuestionsAndKeepsTheRestAside) {
    const FileCase& c = GetParam();
    // The file must be in place before the deck is first asked for, since the test is about what
    // loading makes of it.
    ASSERT_TRUE(files::WriteWholeAtomic(File(), c.content).ok);
    OurQuestions* deck = OurQuestions::instance();
    EXPECT_EQ(deck->Count(), c.questions);
    EXPECT_EQ(fs::exists(folder / "ourQuestions.txt.unreadable-1"), c.keptAside);
    if (c.keptAside) {
        // The copy holds the original bytes in full, including the lines the deck left out.
        EXPECT_EQ(files::ReadWhole(folder / "ourQuestions.txt.unreadable-1"), c.content);
    }
    // Even after a bad file the deck is still saved to disk, not just held in memory.
    EXPECT_TRUE(deck->MemoryOnlyReason().empty());
    EXPECT_EQ(Restart()->Count(), c.questions);
}

// Blank lines, outer spaces, Windows line ends and a byte-order mark are no faults, so nothing is
// set aside for them. A long or repeated line costs only itself, but bytes that are not UTF-8 cost
// the whole file: "One" is lost from the deck too.
INSTANTIATE_TEST_SUITE_P(
    Files, OurQuestionsFile,
    ::testing::Values(FileCase{"Good", "One\nTwo\n\n  Three  \n", 3, false},
                      FileCase{"WindowsLinesAndAByteOrderMark", "\xEF\xBB\xBFOne\r\nTwo\r\n", 2, false},
                      FileCase{"NotUtf8", "One\n\xC3\x28\n", 0, true},
                      FileCase{"ALineTooLong", "One\n" + std::string(120, 'z') + "\nTwo\n", 2, true},
                      FileCase{"Duplicates", "One\none!\nTwo\n", 2, true},
                      FileCase{"OverTheCap",
                               [] {
                                   std::string t;
                                   // Of 600 distinct questions 500 stay in the deck; the other 100
                                   // are found only in the copy kept aside.
                                   for (int i = 0; i < 600; ++i)
                                       t += "Q" + std::to_string(i) + "\n";
                                   return t;
                               }(),
                               500, true},
                      FileCase{"FarTooLarge", std::string(600 << 10, 'a'), 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The desktop takes a deck from a file or a browser's link and says what it did; it writes
// the deck out again, never over the game's own files.
TEST_F(OurQuestionsTest, TheDesktopImportsAFileOrALinkAndExportsTheDeck) {
    // All the runs below share this data folder and build on each other: 2 questions, then 3, then
    // a failed import, then the export. Their order matters.
    const std::string data = (folder / "data").string();
    const std::string link =
        DeckLink::Url("https://example.com/", {"Imię psa sąsiada", "Ulubiony kolor cioci Basi"});
    e2e::BinaryResult run = e2e::RunTwinsay({"--data-dir", data, "--import-deck", link});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("twinsay: added 2; Our questions holds 2"), std::string::npos) << run.output;

    const fs::path file = folder / "mine.txt";
    // The first line is in the deck already from the link, so only the second is added.
    ASSERT_TRUE(files::WriteWholeAtomic(file, "Imię psa sąsiada\nCoś, co zawsze gubi tata\n").ok);
    run = e2e::RunTwinsay({"--data-dir", data, "--import-deck", file.string()});
    EXPECT_NE(run.output.find("twinsay: added 1, skipped 1 duplicate; Our questions holds 3"),
              std::string::npos)
        << run.output;

    // Swapping the last six characters for "$" keeps the link's length but breaks its Base64.
    run = e2e::RunTwinsay({"--data-dir", data, "--import-deck", link.substr(0, link.size() - 6) + "$$$$$$"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("nothing was added"), std::string::npos) << run.output;

    const fs::path out = folder / "out.txt";
    run = e2e::RunTwinsay({"--data-dir", data, "--export-deck", out.string()});
    EXPECT_EQ(run.status, 0) << run.output;
    // The export lists the questions in the order they were added, and shows that the failed
    // import changed nothing.
    EXPECT_EQ(files::ReadWhole(out),
              "Imię psa sąsiada\nUlubiony kolor cioci Basi\nCoś, co zawsze gubi tata\n");
    // This target is one of the game's own files, and the refusal has its own exit status: 2,
    // where a failed import gives 1.
    run = e2e::RunTwinsay({"--data-dir", data, "--export-deck", data + "/userPreferences.dat"});
    EXPECT_EQ(run.status, 2) << run.output;
}

} // namespace
} // namespace tw::test
