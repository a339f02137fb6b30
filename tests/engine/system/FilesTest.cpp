#include "engine/system/Files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace tw {
namespace {

namespace fs = std::filesystem;

// What the injected calls do. The fakes are plain functions (FileOps holds function
// pointers), so their plan lives in globals.
enum class Call { Open, Write, Fsync, Close, Rename };
enum class Action { Pass, Fail, Eintr, Short, Zero };

struct Step {
    Action action;
    int error = 0; // errno for Fail
};

// Steps for consecutive calls of one kind, from the first; later calls pass through, or repeat
// the last step when repeatLast is set.
struct Fault {
    Call call;
    std::vector<Step> steps;
    bool repeatLast = false;
};

Fault gFault;
int gCalls[5];

// The step for this call: Pass unless the plan says otherwise.
Step Next(Call call) {
    const std::size_t n = static_cast<std::size_t>(gCalls[static_cast<int>(call)]++);
    if (gFault.call != call || gFault.steps.empty()) return {Action::Pass};
    if (n < gFault.steps.size()) return gFault.steps[n];
    return gFault.repeatLast ? gFault.steps.back() : Step{Action::Pass};
}

// Applies a Fail or Eintr step: true when the call must report failure.
bool Fails(const Step& step) {
    if (step.action == Action::Fail)
        errno = step.error;
    else if (step.action == Action::Eintr)
        errno = EINTR;
    else
        return false;
    return true;
}

int FakeOpen(const char* path, int flags, mode_t mode) {
    if (Fails(Next(Call::Open))) return -1;
    return ::open(path, flags, mode);
}

ssize_t FakeWrite(int fd, const void* data, size_t size) {
    const Step step = Next(Call::Write);
    if (Fails(step)) return -1;
    if (step.action == Action::Zero) return 0;
    if (step.action == Action::Short) return ::write(fd, data, size > 1 ? size / 2 : size);
    return ::write(fd, data, size);
}

int FakeFsync(int fd) {
    if (Fails(Next(Call::Fsync))) return -1;
    return ::fsync(fd);
}

int FakeClose(int fd) {
    const Step step = Next(Call::Close);
    const int rc = ::close(fd); // the descriptor is released even when close fails, as on Linux
    if (Fails(step)) return -1;
    return rc;
}

int FakeRename(const char* from, const char* to) {
    if (Fails(Next(Call::Rename))) return -1;
    return ::rename(from, to);
}

class FilesTest : public testing::Test {
protected:
    void SetUp() override {
#ifdef TWINSAY_TEST_TMP
        const fs::path base = TWINSAY_TEST_TMP;
        fs::create_directories(base);
#else
        const fs::path base = fs::temp_directory_path();
#endif
        std::string pattern = (base / "twinsay-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        target = folder / "userPreferences.dat";
        ActiveFileOps() = PosixFileOps();
    }

    void TearDown() override {
        ActiveFileOps() = PosixFileOps();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    void Inject(const Fault& fault) {
        gFault = fault;
        for (int& c : gCalls)
            c = 0;
        ActiveFileOps() = {&FakeOpen, &FakeWrite, &FakeFsync, &FakeClose, &FakeRename, &::unlink};
    }

    static void Put(const fs::path& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }

    static std::string Get(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    fs::path folder;
    fs::path target;
};

TEST_F(FilesTest, WritesReadsAndReplaces) {
    ASSERT_FALSE(files::Exists(target));
    const files::WriteResult first = files::WriteWholeAtomic(target, "first");
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_TRUE(first.error.empty());
    EXPECT_TRUE(files::Exists(target));
    EXPECT_EQ(files::ReadWhole(target), "first");

    const std::string binary("a\0b\r\n\xff", 6);
    ASSERT_TRUE(files::WriteWholeAtomic(target, binary).ok);
    EXPECT_EQ(files::ReadWhole(target), binary);
    EXPECT_TRUE(files::StaleTemporaries(target).empty());

    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ASSERT_TRUE(files::WriteWholeAtomic(target, "").ok);
    EXPECT_EQ(files::ReadWhole(target), "");
}

TEST_F(FilesTest, TemporaryIsBesideTheFile) {
    EXPECT_EQ(files::TemporaryPathFor("/data/userPreferences.dat"),
              fs::path("/data/userPreferences.dat.tmp"));
    EXPECT_EQ(files::TemporaryPathFor("prefs"), fs::path("prefs.tmp"));
}

TEST_F(FilesTest, ReadWholeRefusesWhatIsNotAReadableFileWithinTheLimit) {
    EXPECT_EQ(files::ReadWhole(folder / "missing"), std::nullopt);
    EXPECT_EQ(files::ReadWhole(folder), std::nullopt);
    EXPECT_FALSE(files::Exists(folder));
    EXPECT_FALSE(files::Exists(folder / "missing"));

    Put(target, "12345678");
    EXPECT_EQ(files::ReadWhole(target, 8), "12345678");
    EXPECT_EQ(files::ReadWhole(target, 7), std::nullopt);

    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(files::ReadWhole(fifo), std::nullopt); // returns at once instead of waiting for a writer
}

TEST_F(FilesTest, ReadsFilesWhoseSizeIsNotKnownInAdvance) {
    // /proc files report size 0 but have content.
    const std::optional<std::string> status = files::ReadWhole("/proc/self/status");
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(status->find("Name:"), std::string::npos);
}

TEST_F(FilesTest, FailuresLeaveTheOldFileAndNoTemporary) {
    struct Case {
        const char* name;
        Fault fault;
        const char* step; // the step the error text must name
    };
    const std::vector<Case> cases = {
        {"open EIO", {Call::Open, {{Action::Fail, EIO}}}, "creating"},
        {"open ENOSPC", {Call::Open, {{Action::Fail, ENOSPC}}}, "creating"},
        {"open EACCES", {Call::Open, {{Action::Fail, EACCES}}}, "creating"},
        {"write EIO", {Call::Write, {{Action::Fail, EIO}}}, "writing"},
        {"write ENOSPC after a short write",
         {Call::Write, {{Action::Short}, {Action::Fail, ENOSPC}}},
         "writing"},
        {"write EIO after EINTR", {Call::Write, {{Action::Eintr}, {Action::Fail, EIO}}}, "writing"},
        {"write makes no progress", {Call::Write, {{Action::Zero}}}, "writing"},
        {"fsync EIO", {Call::Fsync, {{Action::Fail, EIO}}}, "flushing"},
        {"fsync ENOSPC", {Call::Fsync, {{Action::Fail, ENOSPC}}}, "flushing"},
        {"close EIO", {Call::Close, {{Action::Fail, EIO}}}, "closing"},
        {"close ENOSPC", {Call::Close, {{Action::Fail, ENOSPC}}}, "closing"},
        {"rename EIO", {Call::Rename, {{Action::Fail, EIO}}}, "renaming"},
        {"rename ENOSPC", {Call::Rename, {{Action::Fail, ENOSPC}}}, "renaming"},
    };
    const std::string oldContent = "old record\n";
    // Long enough that the ENOSPC-after-short-write case really writes in two calls.
    const std::string newContent(3000, 'n');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool oldFileExists : {true, false}) {
            SCOPED_TRACE(oldFileExists ? "replacing" : "creating");
            fs::remove(target);
            if (oldFileExists) Put(target, oldContent);
            Inject(c.fault);
            const files::WriteResult result = files::WriteWholeAtomic(target, newContent);
            ActiveFileOps() = PosixFileOps();

            EXPECT_FALSE(result.ok);
            EXPECT_NE(result.error.find(target.string()), std::string::npos) << result.error;
            EXPECT_NE(result.error.find(c.step), std::string::npos) << result.error;
            const Step& last = c.fault.steps.back();
            if (last.action == Action::Fail) {
                EXPECT_NE(result.error.find(std::generic_category().message(last.error)), std::string::npos)
                    << result.error;
            }
            EXPECT_TRUE(files::StaleTemporaries(target).empty());
            if (oldFileExists) {
                EXPECT_EQ(Get(target), oldContent);
            } else {
                EXPECT_FALSE(fs::exists(target));
            }
        }
    }
}

TEST_F(FilesTest, InterruptedAndShortWritesStillSucceed) {
    struct Case {
        const char* name;
        Fault fault;
    };
    const std::vector<Case> cases = {
        {"write EINTR once", {Call::Write, {{Action::Eintr}}}},
        {"write EINTR between short writes",
         {Call::Write, {{Action::Short}, {Action::Eintr}, {Action::Short}}}},
        {"every write short", {Call::Write, {{Action::Short}}, true}},
        {"open EINTR once", {Call::Open, {{Action::Eintr}}}},
        {"fsync EINTR once", {Call::Fsync, {{Action::Eintr}}}},
        {"close EINTR", {Call::Close, {{Action::Eintr}}}},
        // The folder flush after the rename is best effort.
        {"folder open fails", {Call::Open, {{Action::Pass}, {Action::Fail, EACCES}}}},
        {"folder fsync fails", {Call::Fsync, {{Action::Pass}, {Action::Fail, EINVAL}}}},
    };
    std::string content;
    for (int i = 0; i < 100000; ++i)
        content += static_cast<char>('a' + i % 26);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(target, "old");
        Inject(c.fault);
        const files::WriteResult result = files::WriteWholeAtomic(target, content);
        ActiveFileOps() = PosixFileOps();
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_EQ(Get(target), content);
        EXPECT_TRUE(files::StaleTemporaries(target).empty());
    }
}

TEST_F(FilesTest, StaleTemporaryIsRemovedAndNeverWrittenThrough) {
    const fs::path temporary = files::TemporaryPathFor(target);
    Put(temporary, "left by a crash");
    files::RemoveStaleTemporary(target);
    EXPECT_FALSE(fs::exists(temporary));
    files::RemoveStaleTemporary(target); // nothing there: no harm

    // A symbolic link at the temporary's name must not redirect the write.
    const fs::path victim = folder / "victim";
    Put(victim, "keep me");
    fs::create_symlink(victim, temporary);
    ASSERT_TRUE(files::WriteWholeAtomic(target, "record").ok);
    EXPECT_EQ(Get(victim), "keep me");
    EXPECT_EQ(Get(target), "record");
    EXPECT_FALSE(fs::is_symlink(target));
    // A write leaves what is not its own alone; the sweep at start-up removes the link.
    files::RemoveStaleTemporary(target);
    EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
    EXPECT_EQ(Get(victim), "keep me");
}

TEST_F(FilesTest, MissingFolderIsReportedNotThrown) {
    const fs::path nowhere = folder / "no" / "such" / "folder" / "file";
    const files::WriteResult result = files::WriteWholeAtomic(nowhere, "x");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(nowhere.string()), std::string::npos);
    EXPECT_NE(result.error.find(std::generic_category().message(ENOENT)), std::string::npos);
}

// A file system that locks no folder (NFS emulates flock with the server's record locks, which
// a folder cannot take): every copy there locks the lock file instead, so copies still keep
// each other out. Two locks in one process exclude each other as two processes' do (flock
// belongs to the open file, not to the process).
int gFolderLockError = 0;
int FlockRefusingFolders(int fd, int operation) {
    struct stat info {};
    if (gFolderLockError != 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = gFolderLockError;
        return -1;
    }
    return PosixFlock(fd, operation);
}
int FlockRefusingAll(int, int) {
    errno = ENOLCK;
    return -1;
}

TEST_F(FilesTest, WhereNoFolderCanBeLockedTheLockFileIs) {
    using Outcome = files::FolderLock::Outcome;
    for (const int err : {EBADF, ENOLCK, EINVAL}) {
        SCOPED_TRACE(err);
        gFolderLockError = err;
        ActiveFileOps().flock = &FlockRefusingFolders;
        std::string why;
        files::FolderLock first, second;
        EXPECT_EQ(first.Acquire(folder, ".lock", why), Outcome::Held) << why;
        EXPECT_TRUE(fs::is_regular_file(folder / ".lock"));
        EXPECT_EQ(second.Acquire(folder, ".lock", why), Outcome::Busy);
        first.Release();
        EXPECT_EQ(second.Acquire(folder, ".lock", why), Outcome::Held) << why;
        second.Release();
        fs::remove(folder / ".lock");
    }

    // Where folders lock, no file is made, and the folder's lock keeps a second one out.
    ActiveFileOps() = PosixFileOps();
    std::string why;
    files::FolderLock first, second;
    EXPECT_EQ(first.Acquire(folder, ".lock", why), Outcome::Held) << why;
    EXPECT_FALSE(fs::exists(folder / ".lock"));
    EXPECT_EQ(second.Acquire(folder, ".lock", why), Outcome::Busy);
    first.Release();

    // Nothing can be locked: said, not taken for a lock.
    ActiveFileOps().flock = &FlockRefusingAll;
    EXPECT_EQ(second.Acquire(folder, ".lock", why), Outcome::Unavailable);
    EXPECT_NE(why.find("cannot lock the folder " + folder.string()), std::string::npos) << why;
    EXPECT_FALSE(second.Held());
}

} // namespace
} // namespace tw
