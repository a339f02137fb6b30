#pragma once

#include <chrono>

namespace tw {

// Holds frames to a target rate by sleeping until each frame's deadline. Deadlines follow one
// another at the nominal period, so the average rate stays on target even though each sleep
// overshoots a little; after a long stall (more than a few periods late) the schedule restarts
// from now instead of racing to catch up.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    void SetTargetFrameRate(int framesPerSecond);
    int TargetFrameRate() const { return rate; }
    // Sleeps (never spins) until the next deadline. A rate of 0 or less means "do not wait".
    void Wait();
    // Advances the schedule as of `now` and returns the moment the next frame may begin
    // (`now` itself when no waiting is due). Wait() sleeps until it.
    Clock::time_point NextDeadline(Clock::time_point now);
    // Forgets the schedule, e.g. after the game was paused.
    void Reset() { started = false; }

private:
    int rate = 60;
    bool started = false;
    Clock::time_point next;
};

} // namespace tw
