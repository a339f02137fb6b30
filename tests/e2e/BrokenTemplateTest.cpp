// The built game started on a copy of its assets in which one template (or what a template
// loads) is broken: it must refuse to start, with status 1 and a message that names the file
// and what is wrong, before it writes anything; an intact copy starts as usual. So with a
// string table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>

#include "support/BinaryRun.h"

namespace tw::e2e {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

void Replace(const fs::path& p, const std::string& from, const std::string& to) {
    std::string text = Read(p);
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << p << " has no " << from;
    text.replace(at, from.size(), to);
    Write(p, text);
}

struct BrokenCase {
    const char* name;
    // Breaks the copy of the assets folder.
    std::function<void(const fs::path& assets)> breakIt;
    // The file the message must name (relative to the assets folder) and a piece of the reason.
    const char* file;
    const char* reason;
    friend void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }
};

class BrokenTemplate : public ::testing::TestWithParam<BrokenCase> {
protected:
    void SetUp() override {
        dir = fs::path(TWINSAY_TEST_TMP) / "e2e-broken-template" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        fs::copy(TWINSAY_SOURCE_ASSETS, dir / "assets", fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(dir); }

    // One frame, headless, outside the EU (no consent panel), on the copy of the assets.
    BinaryResult Start() const {
        return RunTwinsay({"--headless", "--region", "US", "--data-dir", (dir / "data").string(), "--quit-after",
                           "0"},
                          {"TWINSAY_ASSETS=" + (dir / "assets").string()});
    }

    fs::path dir;
};

TEST_P(BrokenTemplate, StopsTheStartNamingTheFileAndTheFault) {
    const BrokenCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(c.breakIt(dir / "assets"));
    const BinaryResult run = Start();
    EXPECT_EQ(run.status, 1) << run.output;
    const std::string file = (dir / "assets" / c.file).generic_string();
    // The player's line, on standard error, names the file and the fault...
    const std::string line = "twinsay: broken template " + file + ": ";
    const auto at = run.output.find(line);
    ASSERT_NE(at, std::string::npos) << run.output;
    const std::string rest = run.output.substr(at + line.size(), run.output.find('\n', at) - at - line.size());
    EXPECT_NE(rest.find(c.reason), std::string::npos) << rest;
    // ...and so does the log.
    EXPECT_NE(run.output.find("[Templates] " + file + ": "), std::string::npos) << run.output;
    // Nothing was built or saved: the start stopped before the scene.
    EXPECT_FALSE(fs::exists(dir / "data" / "userPreferences.dat"));
    EXPECT_EQ(run.output.find("[Save System]"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenTemplate,
    ::testing::Values(
        // The summary shown after the sixth answer: a blank panel and an uncounted round before.
        BrokenCase{"EmptySummary", [](const fs::path& a) { Write(a / "templates/QuickGameSummary.json", ""); },
                   "templates/QuickGameSummary.json", "parse error"},
        // The first screen: a blank screen before.
        BrokenCase{"TruncatedMainMenu",
                   [](const fs::path& a) {
                       const fs::path p = a / "templates/MainMenu.json";
                       const std::string text = Read(p);
                       Write(p, text.substr(0, text.size() / 2));
                   },
                   "templates/MainMenu.json", "parse error"},
        // No templates at all: the first of those the game creates by name is reported.
        BrokenCase{"NoTemplates", [](const fs::path& a) { fs::remove_all(a / "templates"); },
                   "templates/Background.json", "no such file"},
        // Well-formed but naming a class the game does not have.
        BrokenCase{"UnknownClass",
                   [](const fs::path& a) {
                       Replace(a / "templates/OptionsPanel.json", "\"UI_OptionsPanelController\"",
                               "\"UI_OptionsPanel\"");
                   },
                   "templates/OptionsPanel.json", "unknown component 'UI_OptionsPanel'"},
        // A template another one refers to is missing: the one that refers to it is broken.
        BrokenCase{"MissingReferencedTemplate",
                   [](const fs::path& a) { fs::remove(a / "templates/HowToPlayTexts_EN.json"); },
                   "templates/HowToPlayPanel.json", "HowToPlayTexts_EN"},
        // A question bank the round template loads holds no question.
        BrokenCase{"EmptyQuestionBank", [](const fs::path& a) { Write(a / "questions/Standard_English.txt", "\n"); },
                   "templates/QuickGame.json", "Standard_English"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

// The string tables are checked the same way: a missing or damaged one used to leave every
// label blank, with status 0 and no word. Both languages' tables are checked, whichever the
// run speaks.
class BrokenStringTable : public BrokenTemplate {};

TEST_P(BrokenStringTable, StopsTheStartNamingTheFileAndTheFault) {
    const BrokenCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(c.breakIt(dir / "assets"));
    const BinaryResult run = Start();
    EXPECT_EQ(run.status, 1) << run.output;
    const std::string line = "twinsay: broken string table " + (dir / "assets" / c.file).generic_string() + ": ";
    const auto at = run.output.find(line);
    ASSERT_NE(at, std::string::npos) << run.output;
    const std::string rest = run.output.substr(at + line.size(), run.output.find('\n', at) - at - line.size());
    EXPECT_NE(rest.find(c.reason), std::string::npos) << rest;
    EXPECT_FALSE(fs::exists(dir / "data" / "userPreferences.dat"));
    EXPECT_EQ(run.output.find("[Save System]"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenStringTable,
    ::testing::Values(
        BrokenCase{"MissingEnglish", [](const fs::path& a) { fs::remove(a / "Languages/Strings_English.ini"); },
                   "Languages/Strings_English.ini", "no such file"},
        BrokenCase{"EmptyPolish", [](const fs::path& a) { Write(a / "Languages/Strings_Polish.ini", ""); },
                   "Languages/Strings_Polish.ini", "no section"},
        BrokenCase{"TruncatedPolish",
                   [](const fs::path& a) {
                       const fs::path p = a / "Languages/Strings_Polish.ini";
                       const std::string text = Read(p);
                       Write(p, text.substr(0, text.size() / 2));
                   },
                   "Languages/Strings_Polish.ini", "which Strings_English.ini has"},
        BrokenCase{"AnEmptyText",
                   [](const fs::path& a) {
                       Replace(a / "Languages/Strings_English.ini", "text=Quick game", "text=");
                   },
                   "Languages/Strings_English.ini", "has no text"},
        BrokenCase{"NotUtf8",
                   [](const fs::path& a) {
                       Replace(a / "Languages/Strings_Polish.ini", "Pytanie", std::string("Pyt\xB1nie"));
                   },
                   "Languages/Strings_Polish.ini", "not UTF-8 text"},
        // Both tables lack a section the code itself asks for (the question caption's).
        BrokenCase{"ASectionTheCodeNames",
                   [](const fs::path& a) {
                       Replace(a / "Languages/Strings_English.ini", "[QuickGame_QuestionNumber]", "[QuickGame_Number]");
                       Replace(a / "Languages/Strings_Polish.ini", "[QuickGame_QuestionNumber]", "[QuickGame_Number]");
                   },
                   "Languages/Strings_English.ini", "no section [QuickGame_QuestionNumber]"},
        BrokenCase{"AFolderInItsPlace",
                   [](const fs::path& a) {
                       fs::remove(a / "Languages/Strings_Polish.ini");
                       fs::create_directories(a / "Languages/Strings_Polish.ini");
                   },
                   "Languages/Strings_Polish.ini", "cannot be read"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

// The same copy, intact, starts and saves as usual: the check refuses nothing that is sound.
TEST(BrokenTemplateControl, AnIntactCopyStarts) {
    const fs::path dir = fs::path(TWINSAY_TEST_TMP) / "e2e-broken-template" / "intact";
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    fs::copy(TWINSAY_SOURCE_ASSETS, dir / "assets", fs::copy_options::recursive);
    const BinaryResult run =
        RunTwinsay({"--headless", "--region", "US", "--data-dir", (dir / "data").string(), "--quit-after", "0"},
                   {"TWINSAY_ASSETS=" + (dir / "assets").string()});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("[Templates]"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(dir / "data" / "userPreferences.dat"));
    fs::remove_all(dir);
}

} // namespace
} // namespace tw::e2e
