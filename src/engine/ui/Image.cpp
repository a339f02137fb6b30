/*
 * Turns an image's settings into at most one shape in screen pixels. The rectangle and the alpha
 * are checked first, then lengths are converted from canvas units and limited, and the colours are
 * filled in last. An early return leaves the draw list as it was.
 */
#include "engine/ui/Image.h"

#include "engine/ui/MeshModifier.h"

namespace tw {

namespace {
ShapeKind KindOf(ImageShape shape) {
    switch (shape) {
    case ImageShape::RoundedRectangle:
        return ShapeKind::RoundedRectangle;
    case ImageShape::Circle:
        return ShapeKind::Circle;
    case ImageShape::Ring:
        return ShapeKind::Ring;
    case ImageShape::Rectangle:
        break;
    }
    return ShapeKind::Rectangle;
}

// Also turns NaN into 0.
float NonNegative(float v) {
    return v > 0.f ? v : 0.f;
}
} // namespace

void Image::Draw(const GraphicDrawContext& context, DrawList& out) const {
    const Rect& local = context.rect;
    // The negated comparison also catches NaN, which fails every ordering test.
    if (!(local.width > 0.f) || !(local.height > 0.f)) return;
    const float alpha = DrawAlpha(context.alpha);
    if (!(alpha > 0.f)) return;

    DrawShape s;
    s.kind = KindOf(shape);
    s.rect = context.ScreenBox(local);
    if (!(s.rect.width > 0.f) || !(s.rect.height > 0.f)) return;
    s.rotation = context.Rotation();

    const Vec2 px = context.PixelScale();
    // One scale must serve both axes, so the smaller is taken: with scales 2 and 3, a corner
    // radius of 10 becomes 20 pixels, or half the shorter side if that is less.
    const float unit = std::min(px.x, px.y);
    const float half = std::min(s.rect.width, s.rect.height) * 0.5f;
    if (s.kind == ShapeKind::RoundedRectangle) s.radius = std::min(NonNegative(cornerRadius) * unit, half);
    if (s.kind == ShapeKind::Ring) {
        s.thickness = std::min(NonNegative(ringThickness) * unit, half);
        if (!(s.thickness > 0.f)) return;
    }
    if (s.kind == ShapeKind::Circle || s.kind == ShapeKind::Ring) {
        s.fillAmount = std::min(NonNegative(fillAmount), 1.f);
        if (!(s.fillAmount > 0.f)) return;
    }

    s.color = color;
    s.color.a = alpha;
    if (context.modifier) {
        // The draw list multiplies the corner colours by color.a, so they carry only what the
        // modifier adds.
        const Color base{color.r, color.g, color.b, 1.f};
        // The order must match DrawShape::vertexColors; v is 1 at the top because uv grows
        // upwards.
        static constexpr Vec2 CORNER_UV[4] = {{0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}, {0.f, 0.f}}; // TL TR BR BL
        s.hasVertexColors = true;
        for (int i = 0; i < 4; ++i)
            s.vertexColors[i] = context.modifier->VertexColor(CORNER_UV[i], base);
    }
    out.AddShape(s);
}

} // namespace tw
