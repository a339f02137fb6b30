// Where the built game takes its assets and its font from: TWINSAY_ASSETS when set, which must
// name an assets folder; the folder's own fonts/, else the system's copy of the font, as the
// .deb ships it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/BinaryRun.h"

namespace tw::e2e {
namespace {

namespace fs = std::filesystem;

// Each test gets a folder named after itself, so tests running side by side do not share files;
// data/ in it is the player-data folder of the started game.
class AssetsFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(TWINSAY_TEST_TMP) / "e2e-assets-folder" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A run that was stopped before TearDown may have left files here, and a leftover
        // userPreferences.dat would break the check that none was written.
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }
    BinaryResult Start(const std::vector<std::string>& environment) const {
        return RunTwinsay({"--headless", "--region", "US", "--data-dir", (dir / "data").string(), "--quit-after",
                           "0"},
                          environment);
    }
    fs::path dir;
};

TEST_F(AssetsFolder, ATwinsayAssetsThatNamesNoAssetsFolderStopsTheStart) {
    fs::create_directories(dir / "empty");
    std::ofstream(dir / "a-file") << "not a folder\n";
    fs::create_directories(dir / "fonts-only" / "fonts");
    // This folder holds fonts but no other assets: having a fonts/ folder must not be enough to
    // pass as an assets folder.
    fs::copy(fs::path(TWINSAY_SOURCE_ASSETS) / "fonts", dir / "fonts-only" / "fonts");
    for (const fs::path& wrong : {dir / "missing", dir / "empty", dir / "a-file", dir / "fonts-only"}) {
        SCOPED_TRACE(wrong.string());
        const BinaryResult run = Start({"TWINSAY_ASSETS=" + wrong.string()});
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("twinsay: TWINSAY_ASSETS=" + wrong.string() + " names no assets folder"),
                  std::string::npos)
            << run.output;
        // The log line about the chosen assets is absent and no player data is written, so the
        // refusal comes before either step.
        EXPECT_EQ(run.output.find("[App] Assets from"), std::string::npos) << "it went on: " << run.output;
        EXPECT_FALSE(fs::exists(dir / "data" / "userPreferences.dat"));
    }
    // Set but empty is not set: the build's own assets.
    const BinaryResult run = Start({"TWINSAY_ASSETS="});
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST_F(AssetsFolder, AssetsWithoutTheFontTakeTheSystemsCopy) {
    const fs::path system = TWINSAY_SYSTEM_FONTS;
    if (!fs::exists(system / "Quicksand-Regular.ttf"))
        GTEST_SKIP() << "no " << system.string() << " (scripts/bootstrap installs fonts-quicksand)";
    fs::copy(TWINSAY_SOURCE_ASSETS, dir / "assets", fs::copy_options::recursive);
    // The copy is complete apart from fonts/, so it still passes as an assets folder and only the
    // source of the font changes.
    fs::remove_all(dir / "assets" / "fonts");
    const BinaryResult run = Start({"TWINSAY_ASSETS=" + (dir / "assets").string()});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[App] Assets from " + (dir / "assets").string() + ", fonts from " + system.string()),
              std::string::npos)
        << run.output;

    // Its own fonts win over the system's.
    fs::copy(TWINSAY_SOURCE_ASSETS "/fonts", dir / "assets" / "fonts");
    const BinaryResult own = Start({"TWINSAY_ASSETS=" + (dir / "assets").string()});
    EXPECT_EQ(own.status, 0) << own.output;
    // The newline right after the folder matters: with the system's font the line would go on with
    // ", fonts from ...", so this text matches only when the folder's own fonts are used.
    EXPECT_NE(own.output.find("[App] Assets from " + (dir / "assets").string() + "\n"), std::string::npos)
        << own.output;
}

} // namespace
} // namespace tw::e2e
