// What the start-up check of the game's templates costs: every template the game can create
// parsed and staged end to end, with the resources they load (the question banks). Cold is
// the figure at a start (the caches are dropped before each check, as a new process has
// none); warm is a check of templates already parsed, i.e. the staging alone.
#include <benchmark/benchmark.h>

#include <string>

#include "app/GameScene.h"
#include "engine/system/Log.h"
#include "engine/system/Resources.h"

namespace {

using namespace tw;

class QuietLog : public LogSink {
public:
    void Write(LogLevel, std::string_view) override {}
};

void Check(benchmark::State& state) {
    const std::string error = app::CheckGameTemplates();
    if (!error.empty()) state.SkipWithError(error.c_str());
}

void BM_CheckGameTemplates_Cold(benchmark::State& state) {
    QuietLog quiet;
    LogSink* previous = Log::SetSink(&quiet);
    app::RegisterGameComponents();
    for (auto _ : state) {
        Resources::SetRoot(TWINSAY_SOURCE_ASSETS); // a new root drops every cache
        Check(state);
    }
    Log::SetSink(previous);
}

void BM_CheckGameTemplates_Warm(benchmark::State& state) {
    QuietLog quiet;
    LogSink* previous = Log::SetSink(&quiet);
    app::RegisterGameComponents();
    Resources::SetRoot(TWINSAY_SOURCE_ASSETS);
    Check(state);
    for (auto _ : state)
        Check(state);
    Log::SetSink(previous);
}

} // namespace

BENCHMARK(BM_CheckGameTemplates_Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckGameTemplates_Warm)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
