#pragma once

#include <cstdint>
#include <random>

namespace tw {

// The one process-wide pseudo-random generator. Every draw of the game goes through it, so a
// seed given on the command line replays the same questions.
class Random {
public:
    static void Seed(std::uint32_t seed);
    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform float in [0, 1).
    static float Value();
    static std::mt19937& Generator();
};

// Milliseconds since an arbitrary start (the system's monotonic clock), as a 32-bit signed number.
std::int32_t TickCountMs();

} // namespace tw
