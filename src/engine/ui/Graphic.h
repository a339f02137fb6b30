#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/RectTransform.h"
#include "engine/system/Math.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/UIRoles.h"

namespace tw {

class MeshModifier;

// Everything a graphic needs to know to draw itself: where its rectangle is and how canvas
// units become screen pixels. Built by the UI system for every visible graphic.
struct GraphicDrawContext {
    Rect rect;                              // the object's rectangle in its own space (origin at the pivot)
    Transform2D world;                      // own space -> canvas space (canvas units, y up)
    float scaleFactor = 1.f;                // pixels per canvas unit
    float screenHeight = 0.f;               // pixels; turns y up into y down
    float alpha = 1.f;                      // the object's effective canvas-group alpha
    const MeshModifier* modifier = nullptr; // the enabled mesh modifier on the object, if any

    // Canvas space -> screen pixels.
    Vec2 CanvasToScreen(Vec2 p) const { return {p.x * scaleFactor, screenHeight - p.y * scaleFactor}; }
    // Own space -> screen pixels, including scale and turn.
    Vec2 ToScreen(Vec2 local) const { return CanvasToScreen(world.Apply(local)); }
    // Pixels per own-space unit along x and y.
    Vec2 PixelScale() const { return {world.ScaleX() * scaleFactor, world.ScaleY() * scaleFactor}; }
    // Degrees, counter-clockwise as seen on the screen.
    float Rotation() const { return world.RotationDegrees(); }
    // The unturned screen box of an own-space rectangle, centred where the turned one's
    // centre lands (the draw list turns shapes about their centres).
    Rect ScreenBox(const Rect& local) const;
};

// Base of everything that draws into the UI: a colour (alpha included; SetAlpha helpers
// change color.a) and whether it catches touches.
class Graphic : public Component {
public:
    Color color;
    bool raycastTarget = true;

    ~Graphic() override;
    // Appends the graphic's primitives; the context's alpha multiplies color.a.
    virtual void Draw(const GraphicDrawContext& context, DrawList& out) const = 0;

protected:
    std::uint32_t DeclareRoles() const override { return ui_role::GRAPHIC; }
    // color.a (clamped to 0..1) times the canvas-group alpha.
    float DrawAlpha(float groupAlpha) const;
    // The colour a mesh modifier gives at `uv`, with this graphic's and the groups' alpha
    // applied; `color` with the alpha applied when there is no modifier.
    Color ModifiedColor(const GraphicDrawContext& context, Vec2 uv) const;
};

} // namespace tw
