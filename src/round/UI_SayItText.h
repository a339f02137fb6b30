#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

namespace tw {

// The say-it prompt: a text telling both players to say their answer now. It pops in when the
// countdown ends and goes a second later. Its words are the template's; the component never
// changes them. Its cue sounds as it starts to pop in.
class UI_SayItText : public Component {
public:
    // Taken from the component's own scene object when created.
    Ref<SceneObject> rectTransform; // its uniform scale follows the alpha
    Ref<CanvasGroup> canvasGroup;

    static void BindMethods();

    void FadeIn();
    void FadeOut();
    // Alpha = value, scale = 0.5 + 0.5 × value.
    void FadingTween(float value);

protected:
    void Awake() override;
};

} // namespace tw
