#pragma once

#include <functional>
#include <vector>

namespace tw {

// What makes the device vibrate: SDL's haptic API where a device offers one, the browser's
// navigator.vibrate on the web, nothing elsewhere.
class IHaptics {
public:
    virtual ~IHaptics() = default;
    // One pulse of about this many milliseconds; a device that cannot does nothing.
    virtual void Pulse(int milliseconds) = 0;
};

// The process-wide vibration, as the game calls it: the current haptics behind an on/off
// switch that follows the player's Vibration setting (set by the player-data store when it
// loads and whenever it saves). With no haptics installed, or switched off, a pulse is
// nothing.
class Haptics {
public:
    // The length of the game's pulses: short, a nudge rather than a buzz.
    static constexpr int SHORT_PULSE_MS = 40;
    static constexpr int SCORE_PULSE_MS = 80;

    static void Pulse(int milliseconds);

    static void SetEnabled(bool enabled);
    static bool Enabled();

    static IHaptics* Current();
    // Installs haptics (null: none); returns the previous ones.
    static IHaptics* SetCurrent(IHaptics* haptics);
};

// Vibrates nothing and keeps each pulse's length and the clock's time then, for tests.
class RecordingHaptics : public IHaptics {
public:
    struct Pulsed {
        int milliseconds;
        double at;
        bool operator==(const Pulsed&) const = default;
    };

    std::function<double()> clock;
    std::vector<Pulsed> pulses;

    void Pulse(int milliseconds) override { pulses.push_back({milliseconds, clock ? clock() : 0.0}); }
};

} // namespace tw
