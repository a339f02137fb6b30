#pragma once

namespace tw {

class Graphic;

// Helpers for interface graphics.
class GraphicsExtensions {
public:
    GraphicsExtensions() = delete;

    // Sets the opacity of an image or text, keeping its colour. `a` is passed on unchanged.
    static void SetAlpha(Graphic* graphic, float a);
};

} // namespace tw
