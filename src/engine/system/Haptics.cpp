#include "engine/system/Haptics.h"

#include <utility>

namespace tw {

namespace {
IHaptics* currentHaptics = nullptr;
bool hapticsEnabled = true;
} // namespace

void Haptics::Pulse(int milliseconds) {
    if (hapticsEnabled && currentHaptics && milliseconds > 0) currentHaptics->Pulse(milliseconds);
}

void Haptics::SetEnabled(bool enabled) {
    hapticsEnabled = enabled;
}

bool Haptics::Enabled() {
    return hapticsEnabled;
}

IHaptics* Haptics::Current() {
    return currentHaptics;
}

IHaptics* Haptics::SetCurrent(IHaptics* haptics) {
    return std::exchange(currentHaptics, haptics);
}

} // namespace tw
