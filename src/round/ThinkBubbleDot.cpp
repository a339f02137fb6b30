#include "round/ThinkBubbleDot.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Tween.h"
#include "engine/templates/ClassBuilder.h"

namespace tw {

void ThinkBubbleDot::BindMethods() {
    Registry::Class<ThinkBubbleDot>("ThinkBubbleDot")
        .Handler("Animate", &ThinkBubbleDot::Animate)
        .Handler("GoBack", &ThinkBubbleDot::GoBack);
}

void ThinkBubbleDot::Animate() {
    Tween::Value(this, LOW_Y, HIGH_Y, 0.2f)
        .OnUpdate(&ThinkBubbleDot::JumpTween)
        .SetEase(Ease::OutSine)
        .OnComplete(&ThinkBubbleDot::GoBack);
}

void ThinkBubbleDot::GoBack() {
    Tween::Value(this, HIGH_Y, LOW_Y, 0.2f).OnUpdate(&ThinkBubbleDot::JumpTween).SetEase(Ease::InSine);
}

void ThinkBubbleDot::JumpTween(float value) {
    Owner()->Rect().anchoredPosition.y = value;
}

} // namespace tw
