#include "backends/headless/HeadlessBackend.h"

#include <SDL.h>

#include <cstring>

#include "backends/sdl/SdlRenderer.h"
#include "backends/sdl/SdlScreenshot.h"
#include "engine/system/Log.h"

namespace tw {

HeadlessBackend::HeadlessBackend() = default;

HeadlessBackend::~HeadlessBackend() {
    if (TextInput::Current() == &textInput) TextInput::SetCurrent(nullptr);
    drawer.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    if (sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool HeadlessBackend::Open(const Options& options, std::string& error) {
    if (options.width <= 0 || options.height <= 0 || options.width > 8192 || options.height > 8192) {
        error = "screen size out of range";
        return false;
    }
    width = options.width;
    height = options.height;
    // No display is ever opened: SDL's dummy video driver, whatever the environment says.
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    // Nothing here reads SDL's events, so SDL's SIGINT and SIGTERM handlers, which only queue
    // a quit event, would swallow them: the signals stay the app's (or the default).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL: ") + SDL_GetError();
        return false;
    }
    sdlStarted = true;
    TextInput::SetCurrent(&textInput); // typed into by scripts (`type`, `key`)
    surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        error = std::string("cannot create the offscreen surface: ") + SDL_GetError();
        return false;
    }
    renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        error = std::string("cannot create the software renderer: ") + SDL_GetError();
        return false;
    }
    if (!fonts.LoadFolder(options.fontsFolder, error)) return false;
    drawer = std::make_unique<SdlRenderer>(renderer, fonts, surface);
    // No sound service is installed: every cue is silently dropped.
    Log::Info("[Sound] Headless: no sound, no vibration");
    return true;
}

void HeadlessBackend::Draw(const DrawList& list, Color clearColor) {
    if (drawer) drawer->Render(list, clearColor);
}

std::uint32_t HeadlessBackend::PixelAt(int x, int y) const {
    if (!surface || x < 0 || y < 0 || x >= width || y >= height) return 0;
    const auto* row =
        static_cast<const std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof pixel);
    return pixel;
}

bool HeadlessBackend::SaveScreenshot(const std::string& path, const DrawList& list, Color clearColor,
                                     std::string& error) {
    if (!drawer) {
        error = "the headless screen is not open";
        return false;
    }
    Draw(list, clearColor);
    return SaveSurfaceImage(surface, path, error);
}

} // namespace tw
