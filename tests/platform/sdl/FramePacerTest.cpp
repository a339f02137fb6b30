// Frames held to the target rate by sleeping, not by spinning.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>

#include "platform/sdl/FramePacer.h"

namespace tw {
namespace {

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

TEST(FramePacer, HoldsTheRateWithoutBusyWaiting) {
    FramePacer pacer;
    pacer.SetTargetFrameRate(60);
    const double cpu0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 30; ++i)
        pacer.Wait();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = CpuSeconds() - cpu0;
    EXPECT_NEAR(wall, 0.5, 0.06);
    EXPECT_LT(cpu, 0.1 * wall); // a spinning wait would use the whole half second
}

TEST(FramePacer, CatchesUpAfterAShortDelayButNotAfterAStall) {
    FramePacer pacer;
    pacer.SetTargetFrameRate(100);
    pacer.Wait();
    // One slow frame (15 ms of a 10 ms budget): the next wait is shorter, keeping the average.
    auto busy = [](double s) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(s);
        while (std::chrono::steady_clock::now() < end) {
        }
    };
    busy(0.015);
    auto t0 = std::chrono::steady_clock::now();
    pacer.Wait();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 0.009);
    // A stall of many frames: the schedule starts again instead of running frames back to back.
    busy(0.08);
    pacer.Wait();
    t0 = std::chrono::steady_clock::now();
    pacer.Wait();
    EXPECT_GT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 0.007);
}

TEST(FramePacer, NoTargetMeansNoWaiting) {
    FramePacer pacer;
    pacer.SetTargetFrameRate(0);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i)
        pacer.Wait();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 0.01);
}

} // namespace
} // namespace tw
