#include "widgets/GradientEffect.h"

#include <cmath>
#include <numbers>

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/ClassBuilder.h"
#include "engine/ui/RectLayout.h"

namespace tw {

void GradientEffect::BindMethods() {
    Registry::Class<GradientEffect>("GradientEffect")
        .Field("color1", &GradientEffect::color1)
        .Field("color2", &GradientEffect::color2)
        .Field("angle", &GradientEffect::angle)
        .Field("ignoreAspectRatio", &GradientEffect::ignoreAspectRatio)
        .Field("counterDelta", &GradientEffect::counterDelta);
}

void GradientEffect::SetColors(Color first, Color second) {
    color1 = shownColor1 = first;
    color2 = shownColor2 = second;
}

void GradientEffect::OnEnable() {
    shownColor1 = color1;
    shownColor2 = color2;
}

void GradientEffect::Update() {
    if (counterDelta == 0.f) return;
    counter += Owner()->GetEngine().DeltaTime() * counterDelta;
    if (counter > 1.f) {
        counter = 0.f;
        phase = (phase + 1) % 4;
    }
    switch (phase) {
    case 0:
        shownColor2 = Color::Lerp(color2, color1, counter);
        break;
    case 1:
        shownColor1 = Color::Lerp(color1, color2, counter);
        break;
    case 2:
        shownColor2 = Color::Lerp(color1, color2, counter);
        break;
    default:
        shownColor1 = Color::Lerp(color2, color1, counter);
        break;
    }
    // The UI draws every frame from the shown pair; nothing else to mark.
}

float GradientEffect::GradientPosition(Vec2 uv) const {
    const float radians = angle * std::numbers::pi_v<float> / 180.f;
    Vec2 d{std::cos(radians), std::sin(radians)};
    if (!ignoreAspectRatio) {
        const Rect rect = PivotRect(Owner());
        if (rect.width > 0.f && rect.height > 0.f) {
            d.x *= rect.height / rect.width;
            const float length = std::sqrt(d.x * d.x + d.y * d.y);
            if (length > 0.f) d = d * (1.f / length);
        }
    }
    return Clamp01(0.5f + (uv.x - 0.5f) * d.y + (uv.y - 0.5f) * d.x);
}

Color GradientEffect::VertexColor(Vec2 uv, Color base) const {
    const Color g = Color::Lerp(shownColor2, shownColor1, GradientPosition(uv));
    return {base.r * g.r, base.g * g.g, base.b * g.b, base.a * g.a};
}

} // namespace tw
