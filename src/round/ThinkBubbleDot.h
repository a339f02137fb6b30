#pragma once

#include "engine/scene/Component.h"

namespace tw {

// One thinking dot: jumps 45 units up and falls back, 0.4 s in all, moving its own rect.
class ThinkBubbleDot : public Component {
public:
    static constexpr float LOW_Y = -15.f;
    static constexpr float HIGH_Y = 30.f;

    static void BindMethods();

    // One jump; the fall back starts when the rise ends.
    void Animate();
    void GoBack();
    // Anchored y = value, x unchanged.
    void JumpTween(float value);
};

} // namespace tw
