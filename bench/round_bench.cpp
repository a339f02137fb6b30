// A whole scripted round of the game, headless, in this process: the menu, the quick-game
// lobby, how-to-play, a round of six questions answered by taps, the summary and back to the
// menu, as the end-to-end journeys play it. Most of its frames are update and layout; only the
// one proof frame after start-up is drawn into pixels. Reports the wall time of one round and
// the frames it ran.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/App.h"
#include "app/GameScene.h"
#include "consent_ads/AdsController.h"
#include "core/Globals.h"
#include "core/UserPreferences.h"
#include "engine/scene/Engine.h"
#include "localisation/GameLanguage.h"
#include "localisation/LanguageController.h"

namespace {

using namespace tw;
namespace fs = std::filesystem;

// A new process of the game starts without its scene services.
void ForgetServices() {
    Globals::ResetForTests();
    UserPreferences::ResetForTests();
    LanguageController::ResetForTests();
    AdsController::ResetForTests();
    GameLanguage::ResetForTests();
}

// Each answer once its buttons react (5.4 s into its question); a tapped button fires 0.1 s
// after the command, and the next question starts 0.8 s later.
std::vector<std::string> RoundScript(const fs::path& dump) {
    std::vector<std::string> lines{"wait 0.6",
                                   "tap @OnQuickGameButtonPressed",
                                   "wait 1.4",
                                   "tap @OnHowToPlayPressed",
                                   "wait 1.4",
                                   "tap @OnOkButtonPressed",
                                   "wait 1.0",
                                   "tap @OnPlayButtonPressed"};
    const bool jinx[] = {true, false, true, true, false, true};
    for (int i = 0; i < 6; ++i) {
        lines.push_back(i == 0 ? "wait 5.7" : "wait 6.5");
        lines.push_back(jinx[i] ? "tap @JinxAnswerButtonPressed" : "tap @NoJinxAnswerButtonPressed");
    }
    lines.insert(lines.end(), {"wait 3.8", "tap @OnBackToMenuButtonPressed", "wait 1.2", "dump " + dump.string()});
    return lines;
}

void BM_ScriptedRound(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / ("twinsay-round-bench-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path script = folder / "round.script";
    {
        std::ofstream out(script);
        for (const std::string& line : RoundScript(folder / "end.json"))
            out << line << "\n";
    }
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path data = folder / "data"; // a new player every round
        fs::remove_all(data);
        fs::create_directories(data);
        ForgetServices();
        app::CommandLineOptions options;
        options.headless = true;
        options.dataDir = data.string();
        options.region = "US";
        options.language = "English";
        options.seed = 11;
        options.script = script.string();
        options.logFile = (folder / "log.txt").string();
        app::GameHooks hooks;
        hooks.registerComponents = app::RegisterGameComponents;
        hooks.buildScene = app::BuildGameScene;
        state.ResumeTiming();

        app::App game(options, hooks);
        const int status = game.Run();

        state.PauseTiming();
        if (status != 0) {
            state.SkipWithError("the scripted round failed");
            break;
        }
        state.ResumeTiming();
    }
    ForgetServices();
    std::ifstream in(folder / "end.json");
    const auto dump = nlohmann::json::parse(in, nullptr, false);
    const double frames = dump.is_object() && dump.contains("frame") ? dump["frame"].get<double>() : 0.0;
    in.close();
    fs::remove_all(folder);
    state.counters["frames"] = frames;
    state.counters["us_per_frame"] = benchmark::Counter(
        frames * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
}

} // namespace

BENCHMARK(BM_ScriptedRound)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
