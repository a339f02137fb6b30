// Where the player data goes when no --data-dir is given. With HOME and XDG_DATA_HOME unset
// or empty, the game used to save into the current folder, and as root with XDG_DATA_HOME=""
// into /twinsay. Now the XDG rule decides (an empty or relative XDG_DATA_HOME is ignored;
// then $HOME/.local/share, then the home folder of the password database), and when no
// folder is left, or it cannot be made, the record is kept in memory only.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "GameRun.h"
#include "backends/sdl/SdlDevice.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

TEST(PerUserDataFolder, FollowsTheXdgRule) {
    struct Case {
        const char* xdgDataHome; // nullptr: unset
        const char* home;
        const char* accountHome; // from the password database
        const char* expected;
    };
    const Case cases[] = {
        {"/x/data", "/home/a", "/home/p", "/x/data/twinsay"},
        {"/x/data/", "/home/a", "/home/p", "/x/data/twinsay"},
        {"", "/home/a", "/home/p", "/home/a/.local/share/twinsay"},
        {"relative/data", "/home/a", "/home/p", "/home/a/.local/share/twinsay"},
        {"/", "/home/a", "/home/p", "/home/a/.local/share/twinsay"},
        {nullptr, "/home/a/", "/home/p", "/home/a/.local/share/twinsay"},
        {nullptr, nullptr, "/home/p", "/home/p/.local/share/twinsay"},
        {"", "", "/home/p", "/home/p/.local/share/twinsay"},
        {nullptr, "home/a", "/home/p", "/home/p/.local/share/twinsay"},
        {nullptr, "/", "/root", "/root/.local/share/twinsay"},
        {nullptr, nullptr, "", ""},
        {"", "", "/", ""},
        {"data", "home", "relative", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SdlDevice::PerUserDataFolder(c.xdgDataHome, c.home, c.accountHome), c.expected)
            << (c.xdgDataHome ? c.xdgDataHome : "(unset)") << " " << (c.home ? c.home : "(unset)") << " "
            << c.accountHome;
}

// Only a home folder that exists is a place for the data folder: the game never makes one.
TEST(PerUserDataFolder, NeedsAHomeFolderThatExists) {
    const auto existing = [](const std::string& folder) { return folder == "/home/a" || folder == "/home/p"; };
    struct Case {
        const char* xdgDataHome;
        const char* home;
        const char* accountHome;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, "/home/a", "/home/p", "/home/a/.local/share/twinsay"},
        {nullptr, "/nonexistent", "/home/p", ""},
        {nullptr, nullptr, "/nonexistent", ""},
        {nullptr, "relative", "/home/p", "/home/p/.local/share/twinsay"},
        {"/x/data", "/nonexistent", "", "/x/data/twinsay"}, // named outright: made as XDG has it
    };
    for (const Case& c : cases)
        EXPECT_EQ(SdlDevice::PerUserDataFolder(c.xdgDataHome, c.home, c.accountHome, existing), c.expected)
            << (c.home ? c.home : "(unset)") << " " << c.accountHome;
}

class DefaultDataFolder : public GameRun {
protected:
    void SetUp() override {
        GameRun::SetUp();
        cwd = folder / "cwd";
        fs::create_directories(cwd);
        ::chmod(cwd.c_str(), 0777);
    }
    // The game started from `cwd` with the variables removed, then set.
    e2e::BinaryResult RunIn(const std::vector<std::string>& unset, const std::vector<std::string>& set,
                            const std::vector<std::string>& args, const std::vector<std::string>& before = {}) {
        std::vector<std::string> argv = before;
        argv.insert(argv.end(), {"env", "-C", cwd.string()});
        for (const std::string& name : unset)
            argv.insert(argv.end(), {"-u", name});
        argv.insert(argv.end(), set.begin(), set.end());
        argv.push_back(TWINSAY_BINARY);
        argv.insert(argv.end(), args.begin(), args.end());
        return e2e::RunProgram(argv, {}, 60.0);
    }
    fs::path cwd;
};

TEST_F(DefaultDataFolder, TheDefaultDataFolderIsNeverTheCurrentOne) {
    const fs::path home = folder / "home";
    const fs::path xdg = folder / "xdg";
    struct Case {
        std::vector<std::string> unset;
        std::vector<std::string> set;
        fs::path expected;
    };
    const std::vector<Case> cases = {
        {{}, {"XDG_DATA_HOME=", "HOME=" + home.string()}, home / ".local/share/twinsay"},
        {{}, {"XDG_DATA_HOME=data", "HOME=" + home.string()}, home / ".local/share/twinsay"},
        {{"XDG_DATA_HOME"}, {"HOME=" + home.string()}, home / ".local/share/twinsay"},
        {{}, {"XDG_DATA_HOME=" + xdg.string(), "HOME="}, xdg / "twinsay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set.front() + " " + c.set.back());
        fs::remove_all(home);
        fs::remove_all(xdg);
        fs::create_directories(home); // a home folder is there; what is below it is made
        const e2e::BinaryResult run = RunIn(c.unset, c.set, {"--headless", "--region", "US", "--quit-after", "0"});
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(fs::is_regular_file(c.expected / "userPreferences.dat")) << run.output;
        EXPECT_NE(run.output.find("Player data in " + c.expected.string()), std::string::npos) << run.output;
        EXPECT_TRUE(Names(cwd).empty()) << "written into the current folder: " << *Names(cwd).begin();
    }
}

// As an account whose home folder does not exist (nobody's is /nonexistent), with no folder
// in the environment: nothing is written anywhere, and the log says the record is in memory
// only. As root, a HOME that does not exist used to be made, folders and all (a new folder in
// /): now nothing is made.
TEST_F(DefaultDataFolder, WithoutAnyUsableFolderTheRecordStaysInMemory) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the game as nobody";
    const e2e::BinaryResult run =
        RunIn({"HOME", "XDG_DATA_HOME"}, {}, {"--headless", "--region", "US", "--quit-after", "0"},
              {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    if (run.status == -1 && run.output.find("cannot start") != std::string::npos)
        GTEST_SKIP() << "setpriv is not installed: " << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("No per-user folder for the game"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("kept in memory only"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Saving User Preferences"), std::string::npos) << run.output;
    EXPECT_TRUE(Names(cwd).empty());

    const fs::path gone = folder / "gone";
    const e2e::BinaryResult asRoot = RunIn({"XDG_DATA_HOME"}, {"HOME=" + gone.string()},
                                           {"--headless", "--region", "US", "--quit-after", "0"});
    EXPECT_EQ(asRoot.status, 0) << asRoot.output;
    EXPECT_NE(asRoot.output.find("No per-user folder for the game"), std::string::npos) << asRoot.output;
    EXPECT_FALSE(fs::exists(gone)) << "a home folder was made";
    EXPECT_TRUE(Names(cwd).empty());
}

} // namespace
} // namespace tw::test
