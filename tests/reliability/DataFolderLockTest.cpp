// One running game per data folder. Two copies on one folder used to undo each other's
// changes (each writes its whole record) and to trip over each other's temporary file; now
// the second copy stops before it reads or writes anything, whatever sits at the name of the
// lock file earlier versions used, and a copy killed outright never leaves the folder locked. Leftovers in the folder never
// stand in the way of saving, and the sweep at start-up removes only the game's own.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <functional>

#include "GameRun.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

class DataFolderLock : public GameRun {};

TEST_F(DataFolderLock, ASecondCopyStopsBeforeTouchingTheFolder) {
    const fs::path victim = folder / "victim";
    WriteBytes(victim, "keep me");
    // What sits at the lock file's name must not let a second copy in, nor be written through.
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> lockNames = {
        {"no lock file yet", [](const fs::path&) {}},
        {"a lock file left by an earlier run", [](const fs::path& lock) { WriteBytes(lock, ""); }},
        {"a folder at the lock's name", [](const fs::path& lock) { fs::create_directories(lock / "x"); }},
        {"a FIFO at the lock's name", [](const fs::path& lock) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
        {"a link at the lock's name", [&](const fs::path& lock) { fs::create_symlink(victim, lock); }},
    };
    for (const auto& [what, prepare] : lockNames) {
        SCOPED_TRACE(what);
        fs::remove_all(Data());
        fs::create_directories(Data());
        prepare(Data() / ".twinsay.lock");

        auto first = StartLongRun(Data());
        ASSERT_TRUE(first->Started());
        const auto record = ReadBytes(File());
        ASSERT_TRUE(record) << first->output;
        const auto names = Names(Data());

        const e2e::BinaryResult second = e2e::RunTwinsay(Headless({"--quit-after", "1"}));
        EXPECT_EQ(second.status, 1) << second.output;
        EXPECT_EQ(Count(second.output, "twinsay: the game is already running with the data folder " +
                                           Data().string()),
                  1)
            << second.output;
        EXPECT_EQ(second.output.find("User Preferences"), std::string::npos) << "it read or saved: " << second.output;
        EXPECT_EQ(ReadBytes(File()), record);
        EXPECT_EQ(Names(Data()), names);

        // A copy with a folder of its own is not held back.
        const e2e::BinaryResult elsewhere = e2e::RunTwinsay(HeadlessOn(folder / "elsewhere", {"--quit-after", "0"}));
        EXPECT_EQ(elsewhere.status, 0) << elsewhere.output;

        // The first copy stops as after a normal end, and the folder is free again.
        first->Signal(SIGTERM);
        EXPECT_EQ(first->Wait(30.0), 0) << first->output;
        const e2e::BinaryResult third = e2e::RunTwinsay(Headless({"--quit-after", "0"}));
        EXPECT_EQ(third.status, 0) << third.output;
        EXPECT_NE(third.output.find("locked for this run"), std::string::npos) << third.output;
        EXPECT_EQ(ReadBytes(victim), "keep me");
        if (HasFailure()) return;
    }
}

TEST_F(DataFolderLock, ACopyKilledOutrightLeavesTheFolderFree) {
    auto first = StartLongRun(Data());
    first->Signal(SIGKILL);
    EXPECT_EQ(first->Wait(30.0), -1);
    EXPECT_EQ(first->TermSignal(), SIGKILL);
    EXPECT_FALSE(fs::exists(Data() / ".twinsay.lock")) << "the folder is locked, no file is made for it";

    const e2e::BinaryResult next = e2e::RunTwinsay(Headless({"--quit-after", "0"}));
    EXPECT_EQ(next.status, 0) << next.output;
    EXPECT_NE(next.output.find("locked for this run"), std::string::npos) << next.output;
    EXPECT_TRUE(Record());
}

// Copies started all at once, as a launcher clicked many times would: each either plays or
// stops with the message, and the record is never damaged, never moved aside, and its saves
// never fail.
TEST_F(DataFolderLock, CopiesStartedAtOnceNeverDamageTheRecord) {
    constexpr int COPIES = 6;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::vector<std::unique_ptr<Spawned>> copies;
        for (int i = 0; i < COPIES; ++i)
            copies.push_back(std::make_unique<Spawned>(Game(Headless({"--quit-after", "20"}))));
        int played = 0, refused = 0;
        for (auto& copy : copies) {
            const int status = copy->Wait(60.0);
            if (status == 0) {
                ++played;
            } else {
                EXPECT_EQ(status, 1) << copy->output;
                EXPECT_NE(copy->output.find("already running"), std::string::npos) << copy->output;
                ++refused;
            }
            EXPECT_EQ(copy->output.find("[error]"), std::string::npos) << copy->output;
        }
        EXPECT_GE(played, 1);
        EXPECT_TRUE(Record());
        for (const std::string& name : Names(Data()))
            EXPECT_EQ(name.find(".unreadable"), std::string::npos) << name;
        std::printf("%d copies at once: %d played, %d stopped at once\n", COPIES, played, refused);
    }
}

// Whatever was left in the folder, the start-up save goes through, and only the game's own
// leftovers are removed.
TEST_F(DataFolderLock, NoLeftoverBlocksSaving) {
    struct Case {
        const char* what;
        const char* name;
        std::function<void(const fs::path&)> make;
        bool removed; // by the start-up sweep
    };
    const fs::path victim = folder / "victim";
    const std::vector<Case> cases = {
        {"a folder at the temporary name older versions used", "userPreferences.dat.tmp",
         [](const fs::path& p) { fs::create_directories(p / "inside"); }, false},
        {"a folder at a name temporaries get now", "userPreferences.dat.tmp-AbC123",
         [](const fs::path& p) { fs::create_directories(p); }, false},
        {"a FIFO at the older temporary name", "userPreferences.dat.tmp",
         [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, true},
        {"a link at the older temporary name", "userPreferences.dat.tmp",
         [&](const fs::path& p) { fs::create_symlink(victim, p); }, true},
        {"a temporary a crash left", "userPreferences.dat.tmp-Zx81Qa",
         [](const fs::path& p) { WriteBytes(p, "half a rec"); }, true},
        {"the older temporary a crash left", "userPreferences.dat.tmp", [](const fs::path& p) { WriteBytes(p, "half"); },
         true},
        {"a file that only looks like a temporary", "userPreferences.dat.tmp-abc",
         [](const fs::path& p) { WriteBytes(p, "someone's"); }, false},
        {"another file that only looks like one", "userPreferences.dat.tmp-Zx81Qa.bak",
         [](const fs::path& p) { WriteBytes(p, "someone's"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Data());
        fs::create_directories(Data());
        WriteBytes(victim, "keep me");
        const fs::path leftover = Data() / c.name;
        c.make(leftover);

        const e2e::BinaryResult run = e2e::RunTwinsay(Headless({"--quit-after", "0"}));
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
        EXPECT_EQ(Record(), PlayerData{}) << "the start-up save wrote the fresh record";
        std::error_code ec;
        EXPECT_EQ(fs::exists(fs::symlink_status(leftover, ec)), !c.removed);
        EXPECT_EQ(ReadBytes(victim), "keep me");
        for (const std::string& name : Names(Data()))
            if (name != c.name && name != "userPreferences.dat" && name != ".twinsay.lock")
                ADD_FAILURE() << "left behind: " << name;
        if (HasFailure()) return;
    }
}

// The lock is the folder's own: every copy takes it the same way, whoever runs it and
// whatever happens to a file in the folder. A lock file that one user could open and another
// could not (mode 000) used to give the two copies two different locks, and a lock file
// deleted or replaced during a run let a second copy lock the new one.
class DataFolderLockAcrossUsers : public GameRun {
protected:
    static constexpr const char* NOBODY[] = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};

    void SetUp() override {
        GameRun::SetUp();
        fs::create_directories(Data());
        ::chmod(folder.c_str(), 0755);
        ::chmod(Data().c_str(), 0777); // a folder both users may write in
    }
    // The game's argument vector as nobody when `asNobody`, else as this user.
    static std::vector<std::string> As(bool asNobody, std::vector<std::string> argv) {
        if (asNobody) argv.insert(argv.begin(), std::begin(NOBODY), std::end(NOBODY));
        return argv;
    }
    std::vector<std::string> LongRun() const { return Game(Headless({"--quit-after", "1000000"})); }
};

TEST_F(DataFolderLockAcrossUsers, ASecondCopyIsRefusedWhateverHappensToTheLockFile) {
    const bool root = ::geteuid() == 0;
    const fs::path lock = Data() / ".twinsay.lock";
    struct Case {
        const char* what;
        bool firstAsNobody, secondAsNobody;
        std::function<void()> before;  // before the first copy starts
        std::function<void()> during;  // once it runs
    };
    const std::vector<Case> cases = {
        {"a lock file of mode 000, the owner first", false, true, [&] { WriteBytes(lock, ""); ::chmod(lock.c_str(), 0); },
         [] {}},
        {"a lock file of mode 000, the other user first", true, false,
         [&] { WriteBytes(lock, ""); ::chmod(lock.c_str(), 0); }, [] {}},
        {"the lock file deleted during the run", false, false, [&] { WriteBytes(lock, ""); },
         [&] { fs::remove(lock); }},
        {"the lock file replaced during the run", false, false, [&] { WriteBytes(lock, ""); },
         [&] {
             WriteBytes(Data() / "new-lock", "");
             fs::rename(Data() / "new-lock", lock);
         }},
        {"a copy run as another user, the lock file deleted", true, true, [] {}, [&] { fs::remove(lock); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!root && (c.firstAsNobody || c.secondAsNobody)) continue; // needs root, to run as nobody
        for (const std::string& name : Names(Data()))
            fs::remove_all(Data() / name);
        c.before();

        Spawned first(As(c.firstAsNobody, LongRun()));
        ASSERT_TRUE(first.WaitForOutput("(singleton) UserPreferences", 30.0)) << first.output;
        if (first.output.find("setpriv: ") != std::string::npos) GTEST_SKIP() << first.output;
        EXPECT_NE(first.output.find("locked for this run"), std::string::npos) << first.output;
        c.during();

        const e2e::BinaryResult second = e2e::RunProgram(As(c.secondAsNobody, Game(Headless({"--quit-after", "1"}))));
        EXPECT_EQ(second.status, 1) << second.output;
        EXPECT_NE(second.output.find("twinsay: the game is already running with the data folder"), std::string::npos)
            << second.output;
        EXPECT_EQ(second.output.find("User Preferences"), std::string::npos) << "it read or saved: " << second.output;

        first.Signal(SIGTERM);
        EXPECT_EQ(first.Wait(30.0), 0) << first.output;
        // Once the first has gone, either user plays.
        const e2e::BinaryResult after = e2e::RunProgram(As(c.secondAsNobody, Game(Headless({"--quit-after", "0"}))));
        EXPECT_EQ(after.status, 0) << after.output;
        if (HasFailure()) return;
    }
}

} // namespace
} // namespace tw::test
