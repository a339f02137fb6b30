#pragma once

#include "engine/scene/Component.h"
#include "engine/system/Math.h"
#include "engine/ui/UIRoles.h"

namespace tw {

class SceneObject;

// A screen layer: the component on the object whose tree is drawn as one layer of the UI.
// A root canvas (no Canvas above it) covers the whole screen: its rectangle is the screen in
// canvas units, and the UI system drives its rect transform to match. A CanvasScaler beside it
// chooses how many pixels a canvas unit takes; without one a unit is a pixel.
//
// Root canvases are drawn in scene order, each above the ones before it; a higher
// sortingOrder puts a canvas above those with lower ones. A canvas below another canvas is an
// ordinary part of its parent's layer (its sortingOrder is not used). A disabled Canvas
// component hides its tree.
class Canvas : public Component {
public:
    int sortingOrder = 0;

    // Screen pixels this canvas covers; the UI system sets it every layout. Until then the
    // canvas assumes the reference screen.
    Vec2 PixelSize() const { return pixelSize; }
    void SetPixelSize(Vec2 pixels) { pixelSize = pixels; }
    // Pixels per canvas unit (from the CanvasScaler beside it, or 1).
    float ScaleFactor() const;
    // The screen in canvas units.
    Vec2 Size() const;

    // The topmost Canvas on the object or its ancestors (enabled or not); null when none.
    static Canvas* RootCanvasOf(const SceneObject* object);

protected:
    std::uint32_t DeclareRoles() const override { return ui_role::CANVAS; }

private:
    Vec2 pixelSize{1080.f, 2340.f};
};

} // namespace tw
