#include "backends/sdl/SdlHaptics.h"

#include <SDL.h>

#include <string>

#include "engine/system/Log.h"

#ifdef __EMSCRIPTEN__
#include "backends/web/WebPage.h"
#endif

namespace tw {

SdlHaptics::~SdlHaptics() {
    Close();
}

bool SdlHaptics::Open() {
    Close();
#ifdef __EMSCRIPTEN__
    // SDL has no haptic devices in the browser; phones' browsers vibrate through the page.
    browser = web::CanVibrate();
    if (browser) Log::Info("[Haptics] Vibration through the browser");
    return browser;
#else
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return false;
    started = true;
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
        SDL_Haptic* candidate = SDL_HapticOpen(i);
        if (!candidate) continue;
        if (SDL_HapticRumbleSupported(candidate) == SDL_TRUE && SDL_HapticRumbleInit(candidate) == 0) {
            haptic = candidate;
            const char* name = SDL_HapticName(i);
            Log::Info(std::string("[Haptics] Vibration through ") + (name ? name : "a haptic device"));
            return true;
        }
        SDL_HapticClose(candidate);
    }
    Close();
    return false;
#endif
}

void SdlHaptics::Close() {
    browser = false;
    if (haptic) SDL_HapticClose(haptic);
    haptic = nullptr;
    if (started) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    started = false;
}

void SdlHaptics::Pulse(int milliseconds) {
#ifdef __EMSCRIPTEN__
    if (browser) web::Vibrate(milliseconds);
#endif
    if (haptic) SDL_HapticRumblePlay(haptic, STRENGTH, static_cast<Uint32>(milliseconds));
}

} // namespace tw
