/*
 * Holds the calling loop to a frame rate by sleeping until deadlines one period apart, so a late
 * frame shortens the next sleep instead of shifting the schedule.
 */
#include "platform/sdl/FramePacer.h"

#include <thread>

namespace tw {

void FramePacer::SetTargetFrameRate(int framesPerSecond) {
    if (framesPerSecond == rate) return;
    rate = framesPerSecond;
    started = false;
}

void FramePacer::Wait() {
    if (rate <= 0) return;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    const auto now = Clock::now();
    if (!started) {
        started = true;
        next = now + period;
    } else {
        next += period;
        // At 50 frames per second, a lag of over 80 ms drops the missed deadlines.
        if (now - next > period * 4) next = now + period; // stalled: start a new schedule
    }
    if (next > now) std::this_thread::sleep_until(next);
}

} // namespace tw
