// How soon a cue sounds after the game asks for it, on the desktop's mixer (SdlSound: SDL2_mixer,
// a 512-frame buffer at 44.1 kHz). One iteration plays the tick cue at a random moment in the
// audio device's period and times it from the call to Play until the mixer has handed SDL the
// first buffer that holds the cue (a post-mix hook sees every buffer). That is the part of the
// path the game decides; the time reported is its mean, with the worst case and the 99th
// percentile as counters.
//
// The rest of the path is the device's: on a sound card the buffer waits behind what the device
// still holds (ALSA's two periods of 512 frames: about 23 ms) before it is heard. By default
// the benchmark runs on SDL's disk driver writing to /dev/null, which takes each buffer at
// once on the same 11.6 ms cadence, so the figure is the same on any machine; set
// SDL_AUDIODRIVER (pulseaudio, pipewire, alsa) to time the mixer on a real device's cadence.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "backends/sdl/SdlSound.h"

namespace {

using namespace tw;
using Clock = std::chrono::steady_clock;

std::atomic<bool> armed{false};
std::atomic<std::int64_t> heardAt{0}; // steady clock, ns: the first buffer with sound after arming

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void PostMix(void*, Uint8* stream, int length) {
    if (!armed.load(std::memory_order_acquire)) return;
    const auto* samples = reinterpret_cast<const Sint16*>(stream);
    const int count = length / static_cast<int>(sizeof(Sint16));
    for (int i = 0; i < count; ++i)
        if (samples[i] != 0) {
            heardAt.store(Now(), std::memory_order_relaxed);
            armed.store(false, std::memory_order_release);
            return;
        }
}

void BM_PlayToMixedBuffer(benchmark::State& state) {
    if (!std::getenv("SDL_AUDIODRIVER")) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    }
    SdlSound sound;
    std::string error;
    if (!sound.Open(std::string(TWINSAY_SOURCE_ASSETS) + "/sounds", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Mix_SetPostMix(&PostMix, nullptr);
    const double period = static_cast<double>(SdlSound::BUFFER_FRAMES) / SdlSound::SAMPLE_RATE;
    std::mt19937 random(17);
    std::uniform_real_distribution<double> offset(0.0, period);
    std::vector<double> latencies;

    for (auto _ : state) {
        // Silence first, then a moment anywhere in the device's period.
        std::this_thread::sleep_for(std::chrono::duration<double>(2 * period + offset(random)));
        armed.store(true, std::memory_order_release);
        const std::int64_t asked = Now();
        sound.Play(SoundCue::Tick);
        bool heard = true;
        while (heard && armed.load(std::memory_order_acquire)) {
            heard = Now() - asked < 1'000'000'000;
            std::this_thread::yield();
        }
        if (!heard) {
            armed.store(false);
            state.SkipWithError("the cue never reached the mixer's output");
            break;
        }
        const double seconds = static_cast<double>(heardAt.load() - asked) * 1e-9;
        state.SetIterationTime(seconds);
        latencies.push_back(seconds);
        Mix_HaltChannel(-1);
    }
    Mix_SetPostMix(nullptr, nullptr);
    if (latencies.empty()) return;
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double share) {
        return latencies[std::min(latencies.size() - 1, static_cast<std::size_t>(share * latencies.size()))];
    };
    state.counters["p99_ms"] = at(0.99) * 1e3;
    state.counters["max_ms"] = latencies.back() * 1e3;
    state.counters["period_ms"] = period * 1e3;
}
BENCHMARK(BM_PlayToMixedBuffer)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
