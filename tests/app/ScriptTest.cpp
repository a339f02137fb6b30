// The script language: every command and target form, and errors that name the line.
#include <gtest/gtest.h>

#include "app/Script.h"

namespace tw::app {
namespace {

TEST(Script, ReadsEveryCommand) {
    const std::string text = "# a comment\n"
                             "\n"
                             "wait 1.5\n"
                             "frames 3\r\n"
                             "tap Canvas/Menu/Play Button\n"
                             "down @JinxAnswerButtonPressed\n"
                             "up\n"
                             "tap @QuickGameController.NoJinxAnswerButtonPressed\n"
                             "tap 540, 1170.5\n"
                             "key Escape\n"
                             "pause\n"
                             "resume\n"
                             "shot out/first screen.png\n"
                             "dump out/state.json\n"
                             "   quit   \n";
    std::string error;
    const auto script = ParseScript(text, "s.txt", error);
    ASSERT_TRUE(script) << error;
    using K = ScriptCommand::Kind;
    const std::vector<K> kinds = {K::Wait, K::Frames, K::Tap,    K::Down, K::Up,   K::Tap, K::Tap,
                                  K::Key,  K::Pause,  K::Resume, K::Shot, K::Dump, K::Quit};
    ASSERT_EQ(script->commands.size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(script->commands[i].kind, kinds[i]) << i;
    const auto& c = script->commands;
    EXPECT_EQ(c[0].line, 3);
    EXPECT_DOUBLE_EQ(c[0].seconds, 1.5);
    EXPECT_EQ(c[1].frames, 3);
    EXPECT_EQ(c[2].target.kind, ScriptTarget::Kind::Path);
    EXPECT_EQ(c[2].target.path, "Canvas/Menu/Play Button");
    EXPECT_EQ(c[3].target.kind, ScriptTarget::Kind::Handler);
    EXPECT_EQ(c[3].target.className, "");
    EXPECT_EQ(c[3].target.handler, "JinxAnswerButtonPressed");
    EXPECT_EQ(c[5].target.className, "QuickGameController");
    EXPECT_EQ(c[5].target.handler, "NoJinxAnswerButtonPressed");
    EXPECT_EQ(c[6].target.kind, ScriptTarget::Kind::Point);
    EXPECT_FLOAT_EQ(c[6].target.point.x, 540.f);
    EXPECT_FLOAT_EQ(c[6].target.point.y, 1170.5f);
    EXPECT_EQ(c[7].key, Key::Escape);
    EXPECT_EQ(c[10].file, "out/first screen.png");
    EXPECT_EQ(c[11].file, "out/state.json");
    EXPECT_EQ(c[12].line, 15);
}

TEST(Script, ErrorsNameTheLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"jump", "unknown command 'jump'"},
        {"Wait 1", "unknown command 'Wait'"},
        {"wait", "wait needs a number"},
        {"wait -1", "wait needs a number"},
        {"wait soon", "wait needs a number"},
        {"wait inf", "wait needs a number"},
        {"frames 2.5", "frames needs a whole number"},
        {"frames -3", "frames needs a whole number"},
        {"tap", "a target is missing"},
        {"tap @", "is not @Handler"},
        {"tap @Class.", "is not @Handler"},
        {"tap @a.b.c", "is not @Handler"},
        {"down /Canvas", "is not a scene path"},
        {"tap Canvas//Play", "is not a scene path"},
        {"tap 5e40,1200", "off the screen"},
        {"key", "key needs a key name"},
        {"key Hyper", "unknown key 'Hyper'"},
        {"shot", "shot needs a file name"},
        {"shot picture.bmp", "shot needs a file name"},
        {"dump", "dump needs a file name"},
        {"up now", "up takes no argument"},
        {"quit 0", "quit takes no argument"},
        {"pause 3", "pause takes no argument"},
    };
    for (const auto& [line, message] : cases) {
        std::string error;
        const std::string text = "# setup\nwait 0.1\n\n" + std::string(line) + "\nquit\n";
        EXPECT_FALSE(ParseScript(text, "run.txt", error)) << line;
        EXPECT_EQ(error.rfind("run.txt:4: ", 0), 0u) << line << " -> " << error;
        EXPECT_NE(error.find(message), std::string::npos) << line << " -> " << error;
    }
}

// Whatever was given, an error stays one short line: a 1 MB `wait` value used to come back
// whole. Values out of range name the range.
TEST(Script, ErrorsQuoteAShortExcerptAndNameTheLimit) {
    const std::string huge(1 << 20, '9');
    const std::string hugeWord(1 << 20, 'x');
    struct Case {
        std::string line;
        std::string message; // a piece of the error
    };
    const std::vector<Case> cases = {
        {"wait " + huge, "wait needs a number of seconds from 0 to 86400 (a day), got '9999"},
        {"wait 100000", "wait needs a number of seconds from 0 to 86400 (a day), got '100000'"},
        {"frames " + huge, "frames needs a whole number from 0 to 10000000, got '9999"},
        {"frames 20000000", "from 0 to 10000000, got '20000000'"},
        {"tap 5e40,1200", "'5e40,1200' is a point off the screen (at most 1000000 reference units"},
        {"tap @" + hugeWord + ".-", "is not @Handler"},
        {"tap /" + hugeWord, "is not a scene path"},
        {"key " + hugeWord, "unknown key 'xxx"},
        {hugeWord, "unknown command 'xxx"},
        {"wait 1\x01\x02" + std::string(100, '5'), "got '1??555"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 30));
        std::string error;
        EXPECT_FALSE(ParseScript(c.line + "\n", "run.txt", error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error.substr(0, 300);
        EXPECT_LT(error.size(), 200u) << error.substr(0, 300);
        EXPECT_EQ(error.find('\n'), std::string::npos);
        // A cut excerpt says how long the whole was.
        if (c.line.size() > 1000) {
            EXPECT_NE(error.find("...' (104857"), std::string::npos) << error;
        }
    }
}

TEST(Script, MoveTakesATargetLikeDown) {
    std::string error;
    const auto script = ParseScript("down @Play\nmove 540,2000\nmove Canvas/Away\nup\n", "s.txt", error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->commands.size(), 4u);
    EXPECT_EQ(script->commands[1].kind, ScriptCommand::Kind::Move);
    EXPECT_EQ(script->commands[1].target.kind, ScriptTarget::Kind::Point);
    EXPECT_FLOAT_EQ(script->commands[1].target.point.y, 2000.f);
    EXPECT_EQ(script->commands[2].target.path, "Canvas/Away");
    const std::pair<const char*, const char*> bad[] = {{"move", "a target is missing"},
                                                       {"move /x", "is not a scene path"}};
    for (const auto& [line, message] : bad) {
        EXPECT_FALSE(ParseScript(line, "m.txt", error)) << line;
        EXPECT_EQ(error.rfind("m.txt:1: move: ", 0), 0u) << error;
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

TEST(Script, UnreadableFileIsAnError) {
    std::string error;
    EXPECT_FALSE(LoadScript("/nonexistent/run.txt", error));
    EXPECT_NE(error.find("/nonexistent/run.txt"), std::string::npos);
}

TEST(Script, TargetWithACommaThatIsNotAPoint) {
    ScriptTarget t;
    std::string error;
    ASSERT_TRUE(ParseTarget("Canvas/Yes, please", t, error));
    EXPECT_EQ(t.kind, ScriptTarget::Kind::Path);
    EXPECT_EQ(t.path, "Canvas/Yes, please");
    ASSERT_TRUE(ParseTarget("-10,2e2", t, error));
    EXPECT_EQ(t.kind, ScriptTarget::Kind::Point);
    EXPECT_FLOAT_EQ(t.point.y, 200.f);
}

} // namespace
} // namespace tw::app
