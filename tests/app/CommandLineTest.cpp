// The command line: what it accepts and how, and one-line errors with status 2 for the rest.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace tw::app {
namespace {

CommandLineResult Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "twinsay");
    return ParseCommandLine(args);
}

TEST(CommandLine, ReadsEveryOption) {
    const auto r = Parse({"--data-dir", "/tmp/d", "--language", "pl", "--region", "de", "--seed",
                          "4294967295", "--size", "540x1170", "--headless", "--script", "s.txt", "--log",
                          "l.txt", "--dev", "--quit-after", "2.5"});
    ASSERT_TRUE(r.run) << r.message;
    const CommandLineOptions& o = r.options;
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.language, "Polish");
    EXPECT_EQ(o.region, "de"); // as given: lower case stays lower case
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.width, 540);
    EXPECT_EQ(o.height, 1170);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.logFile, "l.txt");
    EXPECT_TRUE(o.dev);
    EXPECT_EQ(o.quitAfter, 2.5);

    const auto none = Parse({});
    ASSERT_TRUE(none.run);
    EXPECT_FALSE(none.options.headless);
    EXPECT_FALSE(none.options.language.has_value());
    EXPECT_FALSE(none.options.seed.has_value());
}

TEST(CommandLine, LanguageByNameOrCode) {
    const std::pair<const char*, const char*> cases[] = {
        {"Polish", "Polish"}, {"polish", "Polish"},    {"German", "German"},   {"de", "German"},
        {"EN", "English"},    {"pt_BR", "Portuguese"}, {"Klingon", "Klingon"},
    };
    for (const auto& [arg, name] : cases) {
        const auto r = Parse({"--language", arg});
        ASSERT_TRUE(r.run) << arg << ": " << r.message;
        EXPECT_EQ(r.options.language, name) << arg;
    }
}

// Any well-formed name or code runs, and plays by the device rule (a language the game has no
// texts for plays in English): one outside the table is passed on as written, so that the
// game sees an unknown language. Only an empty or malformed value is refused.
TEST(CommandLine, AnyWellFormedLanguageRunsAndOnlyAMalformedOneIsRefused) {
    const std::pair<const char*, const char*> runs[] = {
        {"xx", "xx"},
        {"ja.UTF-8", "Japanese"},
        {"pl_PL.UTF-8", "Polish"},
        {"sr_RS@latin", "Serbian"},
        {"zh-Hant-TW", "Chinese"},
        {"tlh", "tlh"},
        {"xx_YY.UTF-8", "xx_YY.UTF-8"},
        {"Serbo-Croatian", "Serbo-Croatian"},
        {"Español", "Español"},
        {"klingon", "klingon"},
    };
    for (const auto& [arg, name] : runs) {
        const auto r = Parse({"--language", arg});
        ASSERT_TRUE(r.run) << arg << ": " << r.message;
        EXPECT_EQ(r.options.language, name) << arg;
    }
    const std::string refused[] = {"",         "p",      "p1",       "Pol ish", "pl_",       "pl__PL",
                                   "pl.UTF 8", "-pl",    "pl-",      "a--b",    "12",        "pl_PL@",
                                   "pl/../x",  "\xff\xfe", "\xc3",    "Klingon!", std::string(41, 'a')};
    for (const std::string& arg : refused) {
        const auto r = Parse({"--language", arg});
        EXPECT_FALSE(r.run) << arg;
        EXPECT_EQ(r.exitCode, EXIT_USAGE) << arg;
        EXPECT_NE(r.message.find("--language"), std::string::npos) << r.message;
    }
}

TEST(CommandLine, BadArgumentsGiveOneLineAndStatusTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"stray"},
        {"--seed", "-1"},
        {"--seed", "4294967296"},
        {"--seed", "12abc"},
        {"--size", "540"},
        {"--size", "0x100"},
        {"--size", "100x99999"},
        {"--size", "axb"},
        {"--language", "p1"},
        {"--language", "Pol ish"},
        {"--region", "P L"},
        {"--quit-after", "-1"},
        {"--quit-after", "soon"},
        {"--script"},
    };
    for (const auto& args : cases) {
        const auto r = Parse(args);
        const std::string shown = args.front() + (args.size() > 1 ? " " + args[1] : "");
        EXPECT_FALSE(r.run) << shown;
        EXPECT_EQ(r.exitCode, EXIT_USAGE) << shown;
        EXPECT_TRUE(r.messageIsError) << shown;
        EXPECT_EQ(r.message.find('\n'), std::string::npos) << shown << ": " << r.message;
        EXPECT_EQ(r.message.rfind("twinsay: ", 0), 0u) << r.message;
    }
}

// What the player reads is the game's own sentence naming the option, never the parser's
// ("Could not convert", "At Most 1 required but received 2").
TEST(CommandLine, MistakesAreNamedInTheGamesOwnWords) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--quit-after", "abc"}, "--quit-after: 'abc' is not a number of seconds from 0 to 1000000"},
        {{"--quit-after", "1e3"}, "--quit-after: '1e3' is not a number of seconds from 0 to 1000000"},
        {{"--quit-after", "2000000"}, "--quit-after: '2000000' is not a number of seconds from 0 to 1000000"},
        {{"--seed", "1", "--seed", "2"}, "--seed is given more than once; give it once"},
        {{"--quit-after=1", "--quit-after", "2"}, "--quit-after is given more than once; give it once"},
        {{"--headless", "--dev", "--headless"}, "--headless is given more than once; give it once"},
        {{"--script"}, "--script needs a value: --script FILE"},
        {{"--headless", "--data-dir="}, "--data-dir needs a value: --data-dir DIR"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"--bogus=1"}, "unknown option --bogus"},
        {{"-x"}, "unknown option -x"},
        {{"stray"}, "'stray' is not an option (options start with --)"},
        {{"--headless", "--", "x"}, "'--' is not an option"},
    };
    for (const auto& [args, said] : cases) {
        const auto r = Parse(args);
        EXPECT_FALSE(r.run) << said;
        EXPECT_EQ(r.exitCode, EXIT_USAGE) << said;
        EXPECT_EQ(r.message, "twinsay: " + said + " (see --help)");
    }
    // A value is taken as given, even one that looks like an option: --script reads a file
    // named "--headless", and --quit-after keeps its plain decimals.
    const auto script = Parse({"--script", "--headless"});
    ASSERT_TRUE(script.run) << script.message;
    EXPECT_EQ(script.options.script, "--headless");
    EXPECT_FALSE(script.options.headless);
    for (const auto& [text, seconds] : {std::pair{"0", 0.0}, {"0.2", 0.2}, {".5", 0.5}, {"1000000", 1e6}}) {
        const auto r = Parse({"--quit-after", text});
        ASSERT_TRUE(r.run) << text << ": " << r.message;
        EXPECT_EQ(r.options.quitAfter, seconds) << text;
    }
}

TEST(CommandLine, VersionIsPrintedAndExitsCleanly) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"}, {"--headless", "--version"}, {"--version", "--seed", "7"}}) {
        const auto r = Parse(args);
        EXPECT_FALSE(r.run) << args.front();
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_FALSE(r.messageIsError);
        EXPECT_EQ(r.message, VersionText());
    }
    EXPECT_EQ(VersionText(), std::string("twinsay ") + TWINSAY_VERSION);
}

// A huge value is quoted as a short excerpt: the message stays one short line.
TEST(CommandLine, AHugeValueIsQuotedShort) {
    const std::string huge(100000, 'x');
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--language", huge}, {"--region", huge}, {"--seed", huge},
                                               {"--size", huge}, {"--quit-after", huge}, {"--" + huge}}) {
        const auto r = Parse(args);
        EXPECT_FALSE(r.run);
        EXPECT_EQ(r.exitCode, EXIT_USAGE);
        EXPECT_LT(r.message.size(), 300u) << r.message.substr(0, 400);
        EXPECT_NE(r.message.find("xxxx"), std::string::npos) << r.message.substr(0, 400);
    }
}

TEST(CommandLine, HelpExitsCleanly) {
    const auto r = Parse({"--help"});
    EXPECT_FALSE(r.run);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.messageIsError);
    for (const char* option :
         {"--data-dir", "--language", "--region", "--seed", "--size", "--headless", "--script", "--log", "--version"})
        EXPECT_NE(r.message.find(option), std::string::npos) << option;
}

// One parser reading command line after command line (as the fuzz target does) answers each as
// a parser of its own would: nothing an earlier line set, refused or asked for stays behind.
TEST(CommandLine, AReusedParserForgetsTheLineBefore) {
    const std::vector<std::vector<std::string>> lines = {
        {"--data-dir", "/tmp/d", "--language", "pl", "--region", "de", "--seed", "7", "--size", "540x1170",
         "--headless", "--script", "s.txt", "--log", "l.txt", "--dev", "--quit-after", "2.5"},
        {},
        {"--seed", "12abc"},
        {"--size", "100x200"},
        {"--help"},
        {"--language", "de"},
        {"--bogus"},
        {"--quit-after", "0"},
        {"--region", ""},
        {"--dev", "--dev"},
        {},
    };
    CommandLineParser parser;
    for (const auto& line : lines) {
        std::vector<std::string> args = line;
        args.insert(args.begin(), "twinsay");
        const CommandLineResult reused = parser.Parse(args), fresh = ParseCommandLine(args);
        std::string shown;
        for (const auto& a : line)
            shown += a + " ";
        EXPECT_EQ(reused.run, fresh.run) << shown;
        EXPECT_EQ(reused.exitCode, fresh.exitCode) << shown;
        EXPECT_EQ(reused.message, fresh.message) << shown;
        EXPECT_EQ(reused.messageIsError, fresh.messageIsError) << shown;
        const CommandLineOptions &a = reused.options, &b = fresh.options;
        EXPECT_EQ(a.dataDir, b.dataDir) << shown;
        EXPECT_EQ(a.language, b.language) << shown;
        EXPECT_EQ(a.region, b.region) << shown;
        EXPECT_EQ(a.seed, b.seed) << shown;
        EXPECT_EQ(a.width, b.width) << shown;
        EXPECT_EQ(a.height, b.height) << shown;
        EXPECT_EQ(a.headless, b.headless) << shown;
        EXPECT_EQ(a.script, b.script) << shown;
        EXPECT_EQ(a.logFile, b.logFile) << shown;
        EXPECT_EQ(a.dev, b.dev) << shown;
        EXPECT_EQ(a.quitAfter, b.quitAfter) << shown;
    }
}

} // namespace
} // namespace tw::app
