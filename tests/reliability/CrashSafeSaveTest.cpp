// Saving survives being killed at any moment: a child process saves changing records through
// the store in a tight loop and is killed with SIGKILL at a random moment; the next start must
// find the record of the last finished save or of the one in progress, never an unreadable
// file, and never take a leftover temporary file for the record. TWINSAY_KILLS sets the number
// of kills (default 300).

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>

#include "StoreHarness.h"

using namespace tw;

namespace {

// Record number i: every field changes with i, so that two neighbouring records differ in
// several places of the file. completedGamesNumber > 0, so how-to-play counts as watched at
// loading, as the store does.
PlayerData Record(int i) {
    PlayerData r;
    r.vibration = (i & 1) != 0;
    r.sound = (i & 2) == 0;
    r.RODOAccepted = (i & 4) != 0;
    r.bumpButtonInMainMenu = (i & 8) != 0;
    r.completedGamesNumber = i;
    r.howToPlayWatched = true;
    return r;
}

// Written by the child, read by the parent after the kill.
struct Progress {
    std::atomic<int> ready;   // the child's store has loaded and is about to save
    std::atomic<int> started; // number of the record whose save is under way (or last done)
    std::atomic<int> done;    // number of the record whose save returned true
    std::atomic<int> failed;  // a save returned false
};
static_assert(std::atomic<int>::is_always_lock_free);

class NullSink : public LogSink {
    void Write(LogLevel, std::string_view) override {}
};

int Kills() {
    const char* env = std::getenv("TWINSAY_KILLS");
    const int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 300;
}

class CrashSafeSave : public test::StoreHarness {
protected:
    // The child: a new run of the game that saves records first, first + 1, ... until killed.
    // With quickSync, flushing to the disk is skipped: a kill, unlike a power cut, loses
    // nothing that was written but not flushed, and without the flushes, which take most of a
    // save's time, the kills land more often in the other steps (write, close, rename).
    [[noreturn]] void SaveUntilKilled(Progress* progress, int first, bool quickSync) {
        NullSink quiet;
        Log::SetSink(&quiet);
        if (quickSync) ActiveFileOps().fsync = [](int) { return 0; };
        UserPreferences* store = Start();
        if (!store) ::_exit(3);
        progress->ready.store(1);
        for (int i = first;; ++i) {
            store->playerData = Record(i);
            progress->started.store(i);
            if (!store->Save()) progress->failed.store(1);
            progress->done.store(i);
        }
    }

    static void SpinFor(std::chrono::nanoseconds d) {
        const auto end = std::chrono::steady_clock::now() + d;
        while (std::chrono::steady_clock::now() < end) {
        }
    }
};

TEST_F(CrashSafeSave, EveryKillLeavesTheOldOrTheNewRecord) {
    void* shared =
        ::mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* progress = new (shared) Progress{};

    // The file starts with record 1. The kill lands anywhere in the first few saves of the
    // child (or before the first): the window is a few times what a save takes here.
    UserPreferences* store = Start();
    ASSERT_NE(store, nullptr);
    const auto s0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
        store->playerData = Record(1);
        ASSERT_TRUE(store->Save());
    }
    const auto window = 4 * (std::chrono::steady_clock::now() - s0) / 20;
    Stop();

    const int kills = Kills();
    std::mt19937 rng(12345);
    int last = 1;        // the record the file holds before the child starts
    long long saves = 0; // saves the children finished, over all kills
    int midSave = 0;     // kills that landed while a save was under way
    int newerRecord = 0; // ... of which the new record had already reached the file
    int leftovers = 0;   // kills that left a temporary file behind

    for (int k = 0; k < kills; ++k) {
        progress->ready.store(0);
        progress->started.store(last);
        progress->done.store(last);
        progress->failed.store(0);
        const int first = last + 1;

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveUntilKilled(progress, first, /*quickSync=*/k % 2 == 1);

        const auto t0 = std::chrono::steady_clock::now();
        while (!progress->ready.load()) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the child ended before saving";
            ASSERT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
        }
        SpinFor(std::chrono::nanoseconds(
            std::uniform_int_distribution<long long>(0, std::chrono::nanoseconds(window).count())(rng)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child died otherwise: " << status;
        ASSERT_EQ(progress->failed.load(), 0) << "a save failed in the child";

        const int started = progress->started.load();
        const int done = progress->done.load();
        ASSERT_TRUE(started == done || started == done + 1);
        saves += done - last;

        // What the file holds: the last finished save, or the one under way.
        const std::optional<std::string> text = test::ReadBytes(File());
        ASSERT_TRUE(text) << "kill " << k << ": no player data file";
        const std::optional<PlayerData> inFile = test::RecordIn(*text);
        ASSERT_TRUE(inFile) << "kill " << k << ": the file is unreadable: " << *text;
        const bool isDone = *inFile == Record(done);
        const bool isStarted = *inFile == Record(started);
        ASSERT_TRUE(isDone || isStarted)
            << "kill " << k << ": the file holds record " << inFile->completedGamesNumber << ", not " << done
            << " or " << started;
        if (started != done) {
            ++midSave;
            if (isStarted) ++newerRecord;
        }
        const bool leftover = AnyTemporary();
        if (leftover) ++leftovers;

        // The next start reads the file, not the temporary, and removes the temporary.
        log.Clear();
        UserPreferences* next = Start();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->playerData, *inFile)
            << "kill " << k << (leftover ? " (with a leftover temporary)" : "");
        EXPECT_FALSE(AnyTemporary()) << "kill " << k;
        EXPECT_EQ(CountFiles("userPreferences.dat.unreadable"), 0) << log.Dump();
        EXPECT_EQ(test::ReadBytes(File()), test::FileTextOf(*inFile));
        Stop();
        last = inFile->completedGamesNumber;
        if (HasFailure()) break;
    }
    std::printf("%d kills survived: %lld saves finished, %d kills during a save (%d after the new record "
                "was in place), %d left a temporary file\n",
                kills, saves, midSave, newerRecord, leftovers);
    EXPECT_GT(midSave, 0) << "no kill landed during a save: the test proves nothing";
    ::munmap(shared, sizeof(Progress));
}

} // namespace
