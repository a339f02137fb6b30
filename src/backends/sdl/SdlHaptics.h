#pragma once

#include "engine/system/Haptics.h"

struct _SDL_Haptic;

namespace tw {

// Vibration through SDL's haptic API: the first haptic device that can rumble (a phone's
// motor, a game pad). Most desktops have none; then Open says so and a pulse is nothing.
class SdlHaptics : public IHaptics {
public:
    // The strength of a pulse, of 1.
    static constexpr float STRENGTH = 0.6f;

    SdlHaptics() = default;
    ~SdlHaptics() override;
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    // False when no device here can rumble.
    bool Open();
    bool IsOpen() const { return haptic != nullptr || browser; }

    void Pulse(int milliseconds) override;

private:
    void Close();

    _SDL_Haptic* haptic = nullptr;
    bool started = false;
    bool browser = false; // vibrating through the web page (navigator.vibrate)
};

} // namespace tw
