// A player data file that cannot be read is not a damaged one. A record owned by another
// user (after a run with sudo), on a failing disk, or with a folder in its place used to be
// moved aside and replaced by a fresh record: the player's progress was gone. Now such a file
// is left exactly as it is, the run plays on with a fresh record in memory only, and the log
// says why. Only a file that was read and does not decode is moved aside; and when even that
// cannot be done (the names for kept copies are used up, or the rename fails), the file is
// left as it is too, rather than overwritten.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "GameRun.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

PlayerData FiveRounds() {
    PlayerData r;
    r.RODOAccepted = true;
    r.completedGamesNumber = 5;
    r.howToPlayWatched = true;
    return r;
}

bool AnyKeptAside(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".unreadable") != std::string::npos) return true;
    return false;
}

// ---- in the process: the system calls fail as a disk or the permissions would have them ----

std::string failingPath; // only calls on this path fail
int failure = 0;

int OpenFailing(const char* path, int flags, mode_t mode) {
    if (failingPath == path) {
        errno = failure;
        return -1;
    }
    return PosixFileOps().open(path, flags, mode);
}

ssize_t ReadFailing(int, void*, size_t) {
    errno = failure;
    return -1;
}

int RenameFailing(const char*, const char*) {
    errno = failure;
    return -1;
}

class UnreadableData : public StoreHarness {};

TEST_F(UnreadableData, AFileThatCannotBeReadIsLeftAloneAndNothingIsWritten) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& file)> inject;
        const char* reason; // in the log line
    };
    const std::vector<Case> cases = {
        {"opening fails: permission denied",
         [](const fs::path& file) {
             failingPath = file.string();
             failure = EACCES;
             ActiveFileOps().open = &OpenFailing;
         },
         "Permission denied"},
        {"opening fails: I/O error",
         [](const fs::path& file) {
             failingPath = file.string();
             failure = EIO;
             ActiveFileOps().open = &OpenFailing;
         },
         "Input/output error"},
        {"reading fails: I/O error",
         [](const fs::path&) {
             failure = EIO;
             ActiveFileOps().read = &ReadFailing;
         },
         "Input/output error"},
        {"a folder in the file's place",
         [](const fs::path& file) {
             fs::remove(file);
             fs::create_directories(file / "inside");
         },
         "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(folder))
            fs::remove_all(entry.path());
        WriteBytes(File(), FileTextOf(FiveRounds()));
        log.Clear();
        c.inject(File());
        const auto before = ReadBytes(File());
        UserPreferences* store = Start();
        ActiveFileOps() = PosixFileOps(); // the disk is back; the run still writes nothing
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->playerData, PlayerData{}) << "the run plays with a fresh record";
        EXPECT_FALSE(store->MemoryOnlyReason().empty());
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 1) << log.Dump();
        EXPECT_TRUE(log.Contains(c.reason)) << log.Dump();
        EXPECT_TRUE(log.Contains("memory only")) << log.Dump();

        store->playerData.completedGamesNumber = 9;
        EXPECT_FALSE(store->Save());
        EXPECT_EQ(ReadBytes(File()), before) << "the file is never written by this run";
        EXPECT_FALSE(AnyKeptAside(folder));

        // The next run that can read it finds the record as it was.
        if (fs::is_regular_file(File())) {
            UserPreferences* next = Start();
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(next->playerData, FiveRounds());
            EXPECT_TRUE(next->MemoryOnlyReason().empty());
        }
        Stop();
        if (HasFailure()) return;
    }
}

TEST_F(UnreadableData, ADamagedFileThatCannotBeMovedAsideIsNotOverwritten) {
    WriteBytes(File(), "damaged, and the only copy");
    failure = EACCES;
    ActiveFileOps().rename = &RenameFailing;
    UserPreferences* store = Start();
    ActiveFileOps() = PosixFileOps();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->playerData, PlayerData{});
    EXPECT_FALSE(store->Save());
    EXPECT_EQ(ReadBytes(File()), "damaged, and the only copy");
    EXPECT_TRUE(log.Contains("moving the file aside to userPreferences.dat.unreadable-1 failed: Permission denied"))
        << log.Dump();
    EXPECT_TRUE(log.Contains("memory only")) << log.Dump();
}

// ---- the built game ----

class UnreadableDataRun : public GameRun {
protected:
    void SetUp() override {
        GameRun::SetUp();
        fs::create_directories(Data());
    }
};

// The record belongs to another user: as root, the game runs as nobody on a record root
// owns (mode 600); otherwise the record's mode is 000.
TEST_F(UnreadableDataRun, ARecordOfAnotherUserIsKept) {
    WriteBytes(File(), FileTextOf(FiveRounds()));
    std::vector<std::string> command = Game(Headless({"--quit-after", "0"}));
    if (::geteuid() == 0) {
        ::chmod(Data().c_str(), 0777); // the folder is the player's; the file is not
        ::chmod(File().c_str(), 0600);
        command.insert(command.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    } else {
        ::chmod(File().c_str(), 0);
    }
    const auto before = ReadBytes(File());
    const e2e::BinaryResult run = e2e::RunProgram(command);
    if (run.status == -1 && run.output.find("cannot start") != std::string::npos)
        GTEST_SKIP() << "setpriv is not installed: " << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Local User Preferences cannot be read (Permission denied"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("memory only"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Saving User Preferences"), std::string::npos) << run.output;
    ::chmod(File().c_str(), 0600);
    EXPECT_EQ(ReadBytes(File()), before);
    EXPECT_FALSE(AnyKeptAside(Data()));

    // Back as the owner, the five rounds are there.
    const e2e::BinaryResult owner = e2e::RunTwinsay(Headless({"--quit-after", "0"}));
    EXPECT_EQ(owner.status, 0) << owner.output;
    EXPECT_EQ(Record(), FiveRounds());
}

TEST_F(UnreadableDataRun, AFolderInTheRecordsPlaceIsKept) {
    fs::create_directories(File() / "photos");
    WriteBytes(File() / "photos" / "one.jpg", "not ours");
    const e2e::BinaryResult run = e2e::RunTwinsay(Headless({"--quit-after", "0"}));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("cannot be read (Is a directory"), std::string::npos) << run.output;
    EXPECT_EQ(ReadBytes(File() / "photos" / "one.jpg"), "not ours");
    EXPECT_FALSE(AnyKeptAside(Data()));
}

// All the names for kept copies are taken: the damaged file stays where it is, unchanged.
TEST_F(UnreadableDataRun, ADamagedFileIsNeverOverwrittenWhenNoCopyCanBeKept) {
    for (int n = 1; n <= UserPreferences::MAX_UNREADABLE_COPIES; ++n)
        WriteBytes(Data() / ("userPreferences.dat.unreadable-" + std::to_string(n)), "older");
    WriteBytes(File(), "damaged");
    const e2e::BinaryResult run = e2e::RunTwinsay(Headless({"--quit-after", "0"}));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadBytes(File()), "damaged");
    EXPECT_NE(run.output.find("1000 unreadable copies are there already"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("memory only"), std::string::npos) << run.output;
    EXPECT_EQ(Names(Data()).size(), static_cast<std::size_t>(UserPreferences::MAX_UNREADABLE_COPIES) + 1)
        << "the record and the copies, nothing more";
}

} // namespace
} // namespace tw::test
