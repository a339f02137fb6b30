#include "backends/sdl/FramePacer.h"

#include <thread>

namespace tw {

void FramePacer::SetTargetFrameRate(int framesPerSecond) {
    if (framesPerSecond == rate) return;
    rate = framesPerSecond;
    started = false;
}

FramePacer::Clock::time_point FramePacer::NextDeadline(Clock::time_point now) {
    if (rate <= 0) return now;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    if (!started) {
        started = true;
        next = now + period;
    } else {
        next += period;
        if (now - next > period * 4) next = now + period; // stalled: start a new schedule
    }
    return next > now ? next : now;
}

void FramePacer::Wait() {
#ifdef __EMSCRIPTEN__
    // The browser calls each frame at the display's rate; a wait here could only spin.
    return;
#endif
    const auto now = Clock::now();
    const auto deadline = NextDeadline(now);
    if (deadline > now) std::this_thread::sleep_until(deadline);
}

} // namespace tw
