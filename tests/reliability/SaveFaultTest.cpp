// Saving when the file system fails: every system call of a save, in turn, fails with EIO,
// ENOSPC or EINTR (and every write comes back short). Whatever fails, the failure is logged,
// the record in memory keeps its values, the old file stays byte for byte, no temporary file
// is left, and the next save, once the disk behaves again, goes through.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "StoreHarness.h"

using namespace tw;

namespace {

enum class Call { Open, Write, Fsync, Close, Rename, Unlink };
enum class Fault { Eio, Enospc, Eintr, ShortWrite };

const char* Name(Call c) {
    static const char* names[] = {"open", "write", "fsync", "close", "rename", "unlink"};
    return names[static_cast<int>(c)];
}
const char* Name(Fault f) {
    static const char* names[] = {"EIO", "ENOSPC", "EINTR", "a short write"};
    return names[static_cast<int>(f)];
}

// The calls made so far, and the faults to inject: call number `failAt` (counting every call
// from 0) fails with `fault`; when failUnlinks is set, every unlink after it fails too.
struct Plan {
    std::vector<Call> calls;
    int failAt = -1;
    Fault fault = Fault::Eio;
    bool failUnlinksAfter = false;
    bool fired = false;
} plan;

// Called at the start of each wrapped call; true when this one is to fail (errno set).
bool Inject(Call call) {
    const int index = static_cast<int>(plan.calls.size());
    plan.calls.push_back(call);
    if (plan.fired && plan.failUnlinksAfter && call == Call::Unlink) {
        errno = EIO;
        return true;
    }
    if (index != plan.failAt) return false;
    plan.fired = true;
    if (plan.fault == Fault::ShortWrite) return false; // the write itself comes back short
    errno = plan.fault == Fault::Eio ? EIO : plan.fault == Fault::Enospc ? ENOSPC : EINTR;
    return true;
}

int Open(const char* p, int f, mode_t m) {
    return Inject(Call::Open) ? -1 : PosixFileOps().open(p, f, m);
}
ssize_t Write(int fd, const void* d, size_t n) {
    const bool shortWrite =
        static_cast<int>(plan.calls.size()) == plan.failAt && plan.fault == Fault::ShortWrite;
    if (Inject(Call::Write)) return -1;
    return PosixFileOps().write(fd, d, shortWrite && n > 1 ? n / 2 : n);
}
int Fsync(int fd) {
    return Inject(Call::Fsync) ? -1 : PosixFileOps().fsync(fd);
}
int Close(int fd) {
    // On Linux a failed close has still released the descriptor.
    const bool fail = Inject(Call::Close);
    const int err = errno;
    const int rc = PosixFileOps().close(fd);
    if (!fail) return rc;
    errno = err;
    return -1;
}
int Rename(const char* a, const char* b) {
    return Inject(Call::Rename) ? -1 : PosixFileOps().rename(a, b);
}
int Unlink(const char* p) {
    return Inject(Call::Unlink) ? -1 : PosixFileOps().unlink(p);
}

void InstallFaultyOps(int failAt, Fault fault, bool failUnlinksAfter = false) {
    plan = Plan{};
    plan.failAt = failAt;
    plan.fault = fault;
    plan.failUnlinksAfter = failUnlinksAfter;
    ActiveFileOps() = FileOps{&Open, &Write, &Fsync, &Close, &Rename, &Unlink};
}

PlayerData OldRecord() {
    PlayerData r;
    r.RODOAccepted = true;
    r.completedGamesNumber = 4;
    r.howToPlayWatched = true;
    return r;
}

PlayerData NewRecord() {
    PlayerData r = OldRecord();
    r.bumpButtonInMainMenu = false;
    r.completedGamesNumber = 5;
    return r;
}

class SaveFaults : public test::StoreHarness {
protected:
    // The calls one good save makes, in order.
    std::vector<Call> TraceOfOneSave() {
        UserPreferences* store = Start();
        InstallFaultyOps(-1, Fault::Eio);
        EXPECT_TRUE(store->Save());
        ActiveFileOps() = PosixFileOps();
        return plan.calls;
    }
};

TEST_F(SaveFaults, EveryFailingCallKeepsTheOldFileAndTheRecord) {
    const std::vector<Call> trace = TraceOfOneSave();
    // open (a new temporary), write, fsync, close, rename, and the folder's open, fsync,
    // close.
    ASSERT_GE(trace.size(), 6u);
    int rename = -1;
    for (std::size_t i = 0; i < trace.size(); ++i)
        if (trace[i] == Call::Rename) rename = static_cast<int>(i);
    ASSERT_GE(rename, 0);

    int injected = 0, refused = 0;
    for (int at = 0; at < static_cast<int>(trace.size()); ++at) {
        for (Fault fault : {Fault::Eio, Fault::Enospc, Fault::Eintr, Fault::ShortWrite}) {
            const Call call = trace[at];
            if (fault == Fault::ShortWrite && call != Call::Write) continue;
            SCOPED_TRACE(std::string("call ") + std::to_string(at) + " (" + Name(call) + ") fails with " +
                         Name(fault));

            UserPreferences* store = Start();
            ASSERT_NE(store, nullptr);
            store->playerData = OldRecord();
            ASSERT_TRUE(store->Save());
            const std::optional<std::string> before = test::ReadBytes(File());

            store->playerData = NewRecord();
            log.Clear();
            InstallFaultyOps(at, fault);
            const bool saved = store->Save();
            ActiveFileOps() = PosixFileOps();
            ++injected;
            ASSERT_TRUE(plan.fired);

            // Only a real failure before the new file is in place may fail the save: an
            // interrupted call (retried), a short write (continued) and the folder's flush
            // after the rename (best effort) may not.
            const bool hardError = fault == Fault::Eio || fault == Fault::Enospc;
            const bool mayFail = at <= rename && (hardError || (fault == Fault::Eintr && call == Call::Rename));
            if (!mayFail) {
                EXPECT_TRUE(saved) << log.Dump();
            }
            if (hardError && at > 0 && at <= rename) {
                EXPECT_FALSE(saved);
            }

            EXPECT_EQ(store->playerData, NewRecord()) << "the record in memory keeps its values";
            EXPECT_FALSE(AnyTemporary());
            if (saved) {
                EXPECT_EQ(test::ReadBytes(File()), test::FileTextOf(NewRecord()));
            } else {
                ++refused;
                EXPECT_EQ(test::ReadBytes(File()), before) << "the old file stays byte for byte";
                EXPECT_EQ(log.CountLevel(LogLevel::Error), 1) << log.Dump();
                EXPECT_TRUE(log.Contains("[Save System]")) << log.Dump();
            }
            EXPECT_FALSE(log.Contains(UserPreferences::DESKey));

            // The game goes on: the next save, on a healthy disk, writes the record.
            EXPECT_TRUE(store->Save());
            EXPECT_EQ(test::ReadBytes(File()), test::FileTextOf(NewRecord()));
            Stop();
        }
    }
    std::printf("%d faults injected into %zu calls of a save; %d saves refused, the rest went through\n",
                injected, trace.size(), refused);
}

// A save that fails and cannot even remove its temporary file (the disk is going away) leaves
// it behind; the next start removes it and reads the old record.
TEST_F(SaveFaults, AStaleTemporaryIsRemovedAtTheNextStart) {
    UserPreferences* store = Start();
    store->playerData = OldRecord();
    ASSERT_TRUE(store->Save());
    const std::optional<std::string> before = test::ReadBytes(File());

    int write = -1;
    const std::vector<Call> trace = TraceOfOneSave();
    for (std::size_t i = 0; i < trace.size(); ++i)
        if (trace[i] == Call::Write) write = static_cast<int>(i);
    ASSERT_GE(write, 0);

    store = UserPreferences::instance();
    store->playerData = NewRecord();
    InstallFaultyOps(write, Fault::Eio, /*failUnlinksAfter=*/true);
    EXPECT_FALSE(store->Save());
    ActiveFileOps() = PosixFileOps();
    ASSERT_TRUE(AnyTemporary()) << "the temporary should have stayed";
    EXPECT_EQ(test::ReadBytes(File()), before);

    UserPreferences* next = Start();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(AnyTemporary());
    EXPECT_EQ(next->playerData, OldRecord());
    EXPECT_EQ(test::ReadBytes(File()), before);
}

} // namespace
