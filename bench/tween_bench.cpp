// Value-tween stepping against the tweeny library and against the plainest loop that does the
// same work, and heap allocations per frame in steady state. After the table it prints the
// ratios of the three tween steps, repetition by repetition (min and median).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include <tweeny/tweeny.h>

// The counting operator new below pairs malloc with free on purpose.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include "BenchRatios.h"
#include "engine/scene/Engine.h"
#include "engine/scene/TweenStore.h"

namespace {

std::atomic<std::uint64_t> allocations{0};

} // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace tw;

class Sink : public Component {
public:
    float value = 0.f;
    void Set(float v) { value = v; }
};

// Restarts its tween when it completes and loops a routine, to churn the pools.
class Churn : public Component {
public:
    float value = 0.f;
    float duration = 0.5f;
    void Set(float v) { value = v; }
    void Again() { Tween::Value(this, 0.f, 1.f, duration).OnUpdate(&Churn::Set).OnComplete(&Churn::Again); }
    Routine Loop(float period) {
        for (;;) {
            value += 1.f;
            co_await WaitForSeconds(period);
        }
    }
};

void BM_TweenStep_Twinsay(benchmark::State& state) {
    Engine engine;
    auto* sink = engine.CreateObject("sink")->AddComponent<Sink>();
    const int n = static_cast<int>(state.range(0));
    engine.Tweens().Reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        Tween::Value(sink, 0.f, 1.f, 1e6f).OnUpdate(&Sink::Set);
    engine.Frame(Engine::FRAME_60);
    for (auto _ : state) {
        engine.Frame(Engine::FRAME_60);
        benchmark::DoNotOptimize(sink->value);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_TweenStep_Tweeny(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    float sinkValue = 0.f;
    std::vector<tweeny::tween<float>> tweens;
    tweens.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto t = tweeny::from(0.f).to(1.f).during(1000000000).via(tweeny::easing::exponentialOut);
        t.onStep([&sinkValue](float v) {
            sinkValue = v;
            return false;
        });
        tweens.push_back(std::move(t));
    }
    for (auto _ : state) {
        for (auto& t : tweens)
            t.step(16);
        benchmark::DoNotOptimize(sinkValue);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The limit to measure against: the same 10,000 easeOutExpo steps as one plain pass over an
// array (single-precision time, glibc's exp2f, one call through a function pointer per tween
// into the same kind of sink), with no ends, no delays, no checks and no engine frame around it.
struct PlainTween {
    float begin, duration, from, to;
    void (*update)(void* target, float value);
    void* target;
};

[[gnu::noinline]] void SetSinkValue(void* target, float value) {
    static_cast<Sink*>(target)->value = value;
}

void BM_TweenStep_PlainLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Sink sink;
    std::vector<PlainTween> tweens(static_cast<std::size_t>(n), PlainTween{0.f, 1e6f, 0.f, 1.f, &SetSinkValue, &sink});
    float now = 1.f / 60.f;
    for (auto _ : state) {
        now += 1.f / 60.f;
        for (const PlainTween& t : tweens) {
            const float x = std::min((now - t.begin) / t.duration, 1.f);
            t.update(t.target, t.from + (t.to - t.from) * (1.f - exp2f(-10.f * x)));
        }
        benchmark::DoNotOptimize(sink.value);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// 1,000 tweens that restart on completion and 100 looping routines; counts heap allocations
// per frame once the pools have grown to their working size.
void BM_SteadyStateAllocations(benchmark::State& state) {
    Engine engine;
    SceneObject* root = engine.CreateObject("root");
    std::vector<Churn*> churns;
    for (int i = 0; i < 1000; ++i) {
        auto* c = engine.CreateObject("c", root)->AddComponent<Churn>();
        c->duration = 0.2f + 0.001f * static_cast<float>(i % 300);
        c->Again();
        if (i < 100) c->StartRoutine(c->Loop(0.05f + 0.001f * static_cast<float>(i)));
        churns.push_back(c);
    }
    engine.Advance(3.0); // warm up: pools and scratch buffers reach their size
    const std::uint64_t before = allocations.load();
    std::uint64_t frames = 0;
    for (auto _ : state) {
        engine.Frame(Engine::FRAME_60);
        ++frames;
    }
    const std::uint64_t after = allocations.load();
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(after - before) / static_cast<double>(frames ? frames : 1));
    state.counters["tweens"] = static_cast<double>(engine.Tweens().RunningCount());
    state.counters["routines"] = static_cast<double>(engine.Routines().RunningCount());
}

} // namespace

BENCHMARK(BM_TweenStep_Twinsay)->Arg(10000);
BENCHMARK(BM_TweenStep_Tweeny)->Arg(10000);
BENCHMARK(BM_TweenStep_PlainLoop)->Arg(10000);
BENCHMARK(BM_SteadyStateAllocations);
TWINSAY_BENCH_MAIN_WITH_RATIOS({"tweeny / ours (at least 5)", "BM_TweenStep_Tweeny", "BM_TweenStep_Twinsay"},
                               {"ours / plain loop (the gap to the limit)", "BM_TweenStep_Twinsay",
                                "BM_TweenStep_PlainLoop"},
                               {"tweeny / plain loop", "BM_TweenStep_Tweeny", "BM_TweenStep_PlainLoop"});
