#include "engine/system/Random.h"

#include <chrono>

namespace tw {

std::mt19937& Random::Generator() {
    static std::mt19937 generator(static_cast<std::uint32_t>(TickCountMs()));
    return generator;
}

void Random::Seed(std::uint32_t seed) {
    Generator().seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
    return dist(Generator());
}

float Random::Value() {
    std::uniform_real_distribution<float> dist(0.f, 1.f);
    float v = dist(Generator());
    return v >= 1.f ? 0.f : v;
}

std::int32_t TickCountMs() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now().time_since_epoch())
                  .count();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

} // namespace tw
