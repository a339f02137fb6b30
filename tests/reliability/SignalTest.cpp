// SIGTERM, SIGINT and SIGHUP end a run as closing the window does, headless runs included: SDL's
// handlers used to swallow both there (a headless run reads no events), so `timeout` could
// not stop a long script. The exit status is 0, as after any normal end: the record is
// saved at every change, so nothing is lost.

#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>

#include "GameRun.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

class Signals : public GameRun {};

TEST_F(Signals, EndARunAsANormalStop) {
    const fs::path waits = folder / "waits.txt";
    std::ofstream(waits) << "wait 86400\n";
    const fs::path paused = folder / "paused.txt";
    std::ofstream(paused) << "wait 1\npause\nwait 86400\n";

    // SIGHUP, a closed terminal, used to kill the game at once.
    const std::vector<std::pair<int, const char*>> signals = {
        {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
    struct Run {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> environment;
        const char* running = "(singleton) UserPreferences"; // once this is out, it runs
    };
    // Each would run for a day of game time or more.
    const std::vector<Run> runs = {
        {"headless, without a script", Headless({"--quit-after", "1000000"}), {}},
        {"headless, a script that waits", Headless({"--script", waits.string()}), {}},
        {"headless, a script that has paused the game", Headless({"--script", paused.string()}), {},
         "In the background"},
        // A window on SDL's offscreen driver, named so that it is taken without a display.
        {"a window",
         {"--data-dir", Data().string(), "--region", "US"},
         {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"}},
    };
    for (const auto& [signal, name] : signals)
        for (const Run& r : runs) {
            SCOPED_TRACE(std::string(name) + ", " + r.what);
            Spawned run(Game(r.args), r.environment);
            ASSERT_TRUE(run.Started()) << run.output;
            ASSERT_TRUE(run.WaitForOutput(r.running, 30.0)) << run.output;
            run.Signal(signal);
            EXPECT_EQ(run.Wait(30.0), 0) << run.output;
            EXPECT_EQ(run.TermSignal(), 0);
            EXPECT_NE(run.output.find(std::string("[App] Stopped by ") + name), std::string::npos) << run.output;
            EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
            EXPECT_TRUE(Record()) << "the record is there as saved";
            if (HasFailure()) return;
        }
}

// A stop between a script's commands: `shot` and `dump` run no frame, so a script of them
// used to go on to its end after SIGTERM (five large shots, all written, 15 s later).
TEST_F(Signals, StopAScriptBetweenItsShotsAndDumps) {
    constexpr int SHOTS = 40;
    const fs::path shots = folder / "shots";
    fs::create_directories(shots);
    const fs::path script = folder / "shots.txt";
    {
        std::ofstream out(script);
        for (int i = 0; i < SHOTS; ++i)
            out << "shot " << (shots / ("s" + std::to_string(i) + ".png")).string() << "\n"
                << "dump " << (shots / ("d" + std::to_string(i) + ".json")).string() << "\n";
    }
    for (const auto& [signal, name] :
         std::vector<std::pair<int, std::string>>{{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}}) {
        SCOPED_TRACE(name);
        for (const auto& entry : fs::directory_iterator(shots))
            fs::remove(entry.path());
        Spawned run(Game(Headless({"--size", "1080x2340", "--script", script.string()})));
        ASSERT_TRUE(run.WaitForOutput("Screenshot " + (shots / "s0.png").string(), 30.0)) << run.output;
        run.Signal(signal);
        EXPECT_EQ(run.Wait(30.0), 0) << run.output;
        EXPECT_NE(run.output.find("[App] Stopped by " + name), std::string::npos) << run.output;
        // The command under way when the signal came is finished, and no other.
        const auto written = std::distance(fs::directory_iterator(shots), fs::directory_iterator());
        EXPECT_LE(written, 3) << run.output;
        EXPECT_TRUE(Record());
    }
}

} // namespace
} // namespace tw::test
