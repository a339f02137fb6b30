/*
 * Helpers shared by graphics: one places an unturned box on the screen, the others combine a
 * graphic's colour with its alpha, the group alpha and an optional modifier.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/MeshModifier.h"

namespace tw {

Rect GraphicDrawContext::ScreenBox(const Rect& local) const {
    const Vec2 centre = ToScreen(local.Center());
    const Vec2 scale = PixelScale();
    const float w = local.width * scale.x;
    const float h = local.height * scale.y;
    return {centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
}

Graphic::~Graphic() = default;

float Graphic::DrawAlpha(float groupAlpha) const {
    const float own = color.a > 0.f ? std::min(color.a, 1.f) : 0.f;
    return own * groupAlpha;
}

Color Graphic::ModifiedColor(const GraphicDrawContext& context, Vec2 uv) const {
    Color c = color;
    // The base goes in opaque because DrawAlpha brings in color.a below; a modifier that passed it
    // on as well would turn 0.5 into 0.25.
    if (context.modifier) c = context.modifier->VertexColor(uv, {color.r, color.g, color.b, 1.f});
    const float modAlpha = context.modifier ? (c.a > 0.f ? std::min(c.a, 1.f) : 0.f) : 1.f;
    c.a = modAlpha * DrawAlpha(context.alpha);
    return c;
}

} // namespace tw
