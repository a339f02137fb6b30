#include "round/DotsAnimation.h"

#include "engine/templates/ClassBuilder.h"

namespace tw {

void DotsAnimation::BindMethods() {
    Registry::Class<DotsAnimation>("DotsAnimation").Field("dots", &DotsAnimation::dots);
}

void DotsAnimation::OnEnable() {
    routine = StartRoutine(Animating());
}

// The object's deactivation ends the routine by itself; disabling only the component must too.
void DotsAnimation::OnDisable() {
    StopRoutine(routine);
    routine = {};
}

Routine DotsAnimation::Animating() {
    for (;;) {
        // By index and through Refs: the list is read again after every wait.
        for (std::size_t i = 0; i < dots.size(); ++i) {
            if (ThinkBubbleDot* dot = dots[i].Get()) dot->Animate();
            co_await WaitForSeconds(DOT_SPACING);
        }
        co_await WaitForSeconds(PAUSE);
    }
}

} // namespace tw
