#pragma once

#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/system/Math.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/FontMetrics.h"

namespace tw {

// What a backend reports from the outside world since the last poll, already in screen pixels
// (origin top-left, y down). Keys carry the backend's key name ("R", "X", "Escape", "Return").
struct BackendEvent {
    enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, Quit, Pause, Resume };
    Kind kind = Kind::Quit;
    Vec2 position;
    std::string key;
};

// The surface the game runs on: a desktop window or an offscreen picture. The app talks to the
// backend only through this interface, so it never sees SDL.
class Backend {
public:
    virtual ~Backend() = default;

    // The drawable size in pixels (on a high-DPI window, more than the window's points).
    virtual Vec2 ScreenSize() const = 0;
    virtual void PollEvents(std::vector<BackendEvent>& out) = 0;
    // Shows one frame. The headless backend draws nothing here: pixels cost time and nobody
    // looks at them until a screenshot is asked for.
    virtual void Present(const DrawList& list, Color clearColor) = 0;
    // Draws `list` and writes it as an image: JPEG when the name ends in .jpg or .jpeg (any
    // case), PNG otherwise. On failure returns false and says why in `error`.
    virtual bool SaveScreenshot(const std::string& path, const DrawList& list, Color clearColor,
                                std::string& error) = 0;
    virtual void ApplyDisplaySettings(const DisplaySettings& settings) = 0;
    // Sleeps until the next frame is due at the target frame rate (nothing when headless).
    virtual void WaitForNextFrame() = 0;
    virtual const FontMetrics& Fonts() const = 0;
    virtual bool IsHeadless() const = 0;
};

} // namespace tw
