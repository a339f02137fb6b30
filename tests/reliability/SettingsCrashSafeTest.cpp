// The settings file survives being killed at any moment, as the player record does: a child
// saves changing settings in a tight loop and is killed with SIGKILL at a random moment; the
// next start reads the settings of the last finished save or of the one under way, never a
// damaged file, and removes any temporary left behind. TWINSAY_KILLS sets the number of kills
// (default 300; a third of them here, the settings being a second file of the same path).

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>

#include "StoreHarness.h"
#include "core/GameSettings.h"

using namespace tw;

namespace {

const char* const DECKS[] = {"Food", "Home", "Travel", "Nature", "Screen"};
const char* const LANGUAGES[] = {"Device", "English", "Polish"};

// Settings number i, as the file holds them.
std::string SettingsText(int i) {
    return std::string(R"({"deck":")") + DECKS[i % 5] + R"(","language":")" + LANGUAGES[i % 3] + R"(","n":)" +
           std::to_string(i) + "}";
}

struct Progress {
    std::atomic<int> ready;
    std::atomic<int> started;
    std::atomic<int> done;
};

class NullSink : public LogSink {
    void Write(LogLevel, std::string_view) override {}
};

class SettingsCrashSafe : public test::StoreHarness {
protected:
    std::filesystem::path SettingsFile() const { return folder / "settings.json"; }

    [[noreturn]] void SaveUntilKilled(Progress* progress, int first) {
        NullSink quiet;
        Log::SetSink(&quiet);
        engine.emplace();
        GameSettings* settings = GameSettings::instance();
        if (!settings) ::_exit(3);
        progress->ready.store(1);
        for (int i = first;; ++i) {
            std::string error;
            settings->Parse(SettingsText(i), error);
            progress->started.store(i);
            if (!settings->Save()) ::_exit(4);
            progress->done.store(i);
        }
    }
};

TEST_F(SettingsCrashSafe, EveryKillLeavesTheOldOrTheNewSettings) {
    void* shared =
        ::mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* progress = new (shared) Progress{};
    ASSERT_TRUE(files::WriteWholeAtomic(SettingsFile(), SettingsText(1)).ok);

    const char* env = std::getenv("TWINSAY_KILLS");
    const int kills = std::max(1, (env && std::atoi(env) > 0 ? std::atoi(env) : 300) / 3);
    std::mt19937 rng(2027);
    int last = 1, midSave = 0;
    for (int k = 0; k < kills; ++k) {
        progress->ready.store(0);
        progress->started.store(last);
        progress->done.store(last);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveUntilKilled(progress, last + 1);
        const auto t0 = std::chrono::steady_clock::now();
        while (!progress->ready.load()) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the child ended before saving";
            ASSERT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
        }
        ::usleep(std::uniform_int_distribution<unsigned>(0, 3000)(rng));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child died otherwise: " << status;

        const int started = progress->started.load(), done = progress->done.load();
        const std::optional<std::string> text = test::ReadBytes(SettingsFile());
        ASSERT_TRUE(text) << "kill " << k << ": no settings file";
        const bool isDone = *text == SettingsText(done), isStarted = *text == SettingsText(started);
        ASSERT_TRUE(isDone || isStarted) << "kill " << k << ": the file holds " << *text;
        if (started != done) ++midSave;

        // The next start reads it and clears what the kill left behind.
        engine.emplace();
        GameSettings* next = GameSettings::instance();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->ToJson(), *text);
        EXPECT_TRUE(files::StaleTemporaries(SettingsFile()).empty()) << "kill " << k;
        EXPECT_EQ(CountFiles("settings.json.unreadable"), 0);
        Stop();
        last = isStarted ? started : done;
        if (HasFailure()) break;
    }
    EXPECT_GT(midSave, 0) << "no kill landed during a save: the test proves nothing";
    ::munmap(shared, sizeof(Progress));
}

} // namespace
