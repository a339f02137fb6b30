#include "menus/UI_Background.h"

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/ClassBuilder.h"

namespace tw {

void UI_Background::BindMethods() {
    Registry::Class<UI_Background>("UI_Background")
        .Field("defaultColor1", &UI_Background::defaultColor1)
        .Field("defaultColor2", &UI_Background::defaultColor2)
        .Field("adultsColor1", &UI_Background::adultsColor1)
        .Field("adultsColor2", &UI_Background::adultsColor2)
        .Field("backgroundGradient", &UI_Background::backgroundGradient)
        .Handler("ChangeBackgroundColorsToAdult", &UI_Background::ChangeBackgroundColorsToAdult)
        .Handler("ChangeBackgroundColorsToDefault", &UI_Background::ChangeBackgroundColorsToDefault);
}

void UI_Background::Awake() {
    Owner()->GetEngine().MarkKeepAcrossLoads(Owner());
}

void UI_Background::ChangeBackgroundColorsToAdult() {
    StartRoutine(ChangingBackgroundColors(adultsColor1, adultsColor2));
}

void UI_Background::ChangeBackgroundColorsToDefault() {
    StartRoutine(ChangingBackgroundColors(defaultColor1, defaultColor2));
}

// Each frame blends from the colours reached so far by a growing fraction: nothing moves in
// the first frame, the colours then close in fast, and the last step sets the pair exactly.
Routine UI_Background::ChangingBackgroundColors(Color color1, Color color2) {
    float elapsed = 0.f;
    while (elapsed < CHANGE_SECONDS) {
        GradientEffect* gradient = backgroundGradient.Get();
        if (!gradient) co_return;
        const float t = elapsed / CHANGE_SECONDS;
        gradient->SetColors(Color::Lerp(gradient->color1, color1, t),
                            Color::Lerp(gradient->color2, color2, t));
        elapsed += Owner()->GetEngine().DeltaTime();
        co_await NextFrame();
    }
    if (GradientEffect* gradient = backgroundGradient.Get()) gradient->SetColors(color1, color2);
}

} // namespace tw
