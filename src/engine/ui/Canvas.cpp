/*
 * Derives a canvas's scale and its size in canvas units from its pixel size, and finds the canvas
 * that governs an object.
 */
#include "engine/ui/Canvas.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/CanvasScaler.h"

namespace tw {

float Canvas::ScaleFactor() const {
    if (Owner())
        if (const auto* scaler = static_cast<const CanvasScaler*>(Owner()->ComponentWithRoles(ui_role::SCALER));
            scaler && scaler->Enabled())
            return scaler->ScaleFactor(pixelSize);
    // Also reached when the scaler is disabled.
    return 1.f;
}

Vec2 Canvas::Size() const {
    const float scale = ScaleFactor();
    const float w = std::isfinite(pixelSize.x) && pixelSize.x > 0.f ? pixelSize.x : 0.f;
    const float h = std::isfinite(pixelSize.y) && pixelSize.y > 0.f ? pixelSize.y : 0.f;
    return {w / scale, h / scale};
}

Canvas* Canvas::RootCanvasOf(const SceneObject* object) {
    Canvas* found = nullptr;
    // The walk goes on after a hit and overwrites it, so the canvas nearest the scene root wins.
    for (const SceneObject* o = object; o; o = o->Parent())
        if (auto* c = o->GetComponent<Canvas>()) found = c;
    return found;
}

} // namespace tw
