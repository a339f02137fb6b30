#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/sdl/FramePacer.h"
#include "backends/sdl/SdlFontLibrary.h"
#include "backends/sdl/SdlFontMetrics.h"
#include "backends/sdl/SdlHaptics.h"
#ifdef __EMSCRIPTEN__
#include "backends/web/WebSound.h"
#include "backends/web/WebTextInput.h"
#else
#include "backends/sdl/SdlSound.h"
#include "backends/sdl/SdlTextInput.h"
#endif
#include "engine/Backend.h"

struct SDL_Window;
struct SDL_Renderer;

namespace tw {

class SdlRenderer;
class SdlDevice;

// The desktop window: a portrait, resizable, high-DPI window with an accelerated renderer (or
// SDL's software renderer when no accelerated one can be had), the mouse and a single touch
// as the game's one pointer, and frames paced to the target rate by sleeping. While open, its
// speakers and vibration motor, when it has them, are the game's (Sound, Haptics); without an
// audio device the game runs silent, with one line in the log.
class SdlWindowBackend : public Backend {
public:
#ifdef __EMSCRIPTEN__
    using PlatformSound = WebSound; // Web Audio, without SDL's audio
    using PlatformTextInput = WebTextInput; // an HTML input over the field, for the phone's keyboard
#else
    using PlatformSound = SdlSound;
    using PlatformTextInput = SdlTextInput;
#endif

    struct Options {
        int width = 450; // window size in points
        int height = 975;
        std::string title = "Twinsay";
        std::string fontsFolder;
        std::string soundsFolder; // the cues' files; "" = no sound
        // How long the display has to answer while SDL starts its video and opens the window
        // and renderer. A display that accepts the connection and never answers (a stopped X
        // server) would otherwise block the start for ever: the process then says so on
        // standard error and ends with status 1.
        double displayAnswerSeconds = 5.0;
        // Polled while the window opens: a line to end the run with, or "" to go on. With a
        // line, the process writes it on standard error and ends at once with `stopStatus`: a
        // call blocked on the display cannot return to let the run end as it usually does.
        std::function<std::string()> stopNow;
        int stopStatus = 0;
    };

    SdlWindowBackend();
    ~SdlWindowBackend() override;
    SdlWindowBackend(const SdlWindowBackend&) = delete;
    SdlWindowBackend& operator=(const SdlWindowBackend&) = delete;

    // Starts SDL's video and opens the window. False with the reason when that fails, and
    // when there is no display: unless SDL_VIDEODRIVER names one, only a driver that shows a
    // window is taken (never SDL's offscreen or dummy ones). An X server that refuses the
    // connection (its authorisation, most often) is told with the server's own reason.
    bool Open(const Options& options, std::string& error);
    // Pause and resume notices go to this device (window minimised/restored, app sent to the
    // background and back).
    void SetDevice(SdlDevice* device) { this->device = device; }

    Vec2 ScreenSize() const override;
    void PollEvents(std::vector<BackendEvent>& out) override;
    void Present(const DrawList& list, Color clearColor) override;
    bool SaveScreenshot(const std::string& path, const DrawList& list, Color clearColor,
                        std::string& error) override;
    void ApplyDisplaySettings(const DisplaySettings& settings) override;
    void WaitForNextFrame() override;
    const FontMetrics& Fonts() const override { return metrics; }
    bool IsHeadless() const override { return false; }

    const std::string& RendererName() const { return rendererName; }
    const PlatformSound& SoundService() const { return sound; }
    const SdlHaptics& HapticsService() const { return haptics; }
    PlatformTextInput& TextInputService() { return textInput; }

private:
    Vec2 ToPixels(float windowX, float windowY) const;
    void OpenSoundAndHaptics(const std::string& soundsFolder);

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlRenderer> drawer;
    SdlFontLibrary fonts;
    SdlFontMetrics metrics{fonts};
    FramePacer pacer;
    PlatformSound sound;
    SdlHaptics haptics;
    PlatformTextInput textInput;
    SdlDevice* device = nullptr;
    std::string rendererName;
    bool sdlStarted = false;
    bool vsync = false;
    bool pointerDown = false;
    long long activeFinger = -1; // the one touch followed; others are ignored
};

} // namespace tw
