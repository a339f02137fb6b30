#pragma once

#include <memory>
#include <string>
#include <vector>

#include "backends/sdl/SdlFontLibrary.h"
#include "backends/sdl/SdlFontMetrics.h"
#include "engine/Backend.h"
#include "engine/input/TextInput.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace tw {

class SdlRenderer;

// An offscreen screen for tests and scripted runs: no window, no display, no input of its own.
// The draw list of every frame is built as usual, but pixels are drawn only when a screenshot
// is asked for, with SDL's software renderer on a surface and the same drawing code as the
// window. It has no speakers and no motor: a headless run is silent.
class HeadlessBackend : public Backend {
public:
    static constexpr int DEFAULT_WIDTH = 540;
    static constexpr int DEFAULT_HEIGHT = 1170;

    struct Options {
        int width = DEFAULT_WIDTH;
        int height = DEFAULT_HEIGHT;
        std::string fontsFolder;
    };

    HeadlessBackend();
    ~HeadlessBackend() override;
    HeadlessBackend(const HeadlessBackend&) = delete;
    HeadlessBackend& operator=(const HeadlessBackend&) = delete;

    bool Open(const Options& options, std::string& error);

    Vec2 ScreenSize() const override { return {static_cast<float>(width), static_cast<float>(height)}; }
    void PollEvents(std::vector<BackendEvent>&) override {}
    void Present(const DrawList&, Color) override {}
    bool SaveScreenshot(const std::string& path, const DrawList& list, Color clearColor,
                        std::string& error) override;
    void ApplyDisplaySettings(const DisplaySettings&) override {}
    void WaitForNextFrame() override {}
    const FontMetrics& Fonts() const override { return metrics; }
    bool IsHeadless() const override { return true; }

    // Draws the list onto the offscreen surface (what a screenshot does before saving).
    void Draw(const DrawList& list, Color clearColor);
    // The surface's pixel at (x, y) as 0xAARRGGBB, after the last Draw.
    std::uint32_t PixelAt(int x, int y) const;
    SdlRenderer& Drawer() { return *drawer; }
    // The text input scripts type into: what they queue reaches the focused field; its
    // clipboard is kept in memory.
    TextInput& TextInputService() { return textInput; }

private:
    int width = DEFAULT_WIDTH;
    int height = DEFAULT_HEIGHT;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlRenderer> drawer;
    SdlFontLibrary fonts;
    SdlFontMetrics metrics{fonts};
    TextInput textInput;
    bool sdlStarted = false;
};

} // namespace tw
