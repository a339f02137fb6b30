// The frame schedule, checked on made-up moments rather than the real clock.
#include <gtest/gtest.h>

#include <chrono>

#include "backends/sdl/FramePacer.h"

namespace tw {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

TEST(FramePacer, DeadlinesFollowTheNominalPeriodAndRestartAfterAStall) {
    FramePacer pacer;
    pacer.SetTargetFrameRate(100); // 10 ms a frame
    const Clock::time_point t0{};
    EXPECT_EQ(pacer.NextDeadline(t0), t0 + 10ms);
    // The frame ran 5 ms over: the next deadline stays on the schedule, so that frame is short.
    EXPECT_EQ(pacer.NextDeadline(t0 + 15ms), t0 + 20ms);
    // Finished early: wait for the schedule.
    EXPECT_EQ(pacer.NextDeadline(t0 + 21ms), t0 + 30ms);
    // A little late: no wait at all, and the schedule keeps its phase.
    EXPECT_EQ(pacer.NextDeadline(t0 + 42ms), t0 + 42ms);
    EXPECT_EQ(pacer.NextDeadline(t0 + 45ms), t0 + 50ms);
    // A stall of many frames: a new schedule from now instead of frames back to back.
    EXPECT_EQ(pacer.NextDeadline(t0 + 200ms), t0 + 210ms);
    EXPECT_EQ(pacer.NextDeadline(t0 + 211ms), t0 + 220ms);
}

TEST(FramePacer, NoTargetMeansNoWaitingAndANewRateStartsAfresh) {
    FramePacer pacer;
    pacer.SetTargetFrameRate(0);
    const Clock::time_point t0{};
    EXPECT_EQ(pacer.NextDeadline(t0 + 5ms), t0 + 5ms);
    pacer.SetTargetFrameRate(50); // 20 ms a frame
    EXPECT_EQ(pacer.NextDeadline(t0 + 7ms), t0 + 27ms);
}

} // namespace
} // namespace tw
