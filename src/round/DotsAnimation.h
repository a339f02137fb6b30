#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "round/ThinkBubbleDot.h"

namespace tw {

// Thinking dots: the dots jump one after another, 0.15 s apart, then rest 1 s, for as long as
// the component is enabled (three dots: a pass every 1.45 s). Enabling it again starts a new
// loop at the first dot.
class DotsAnimation : public Component {
public:
    static constexpr float DOT_SPACING = 0.15f;
    static constexpr float PAUSE = 1.f;

    std::vector<Ref<ThinkBubbleDot>> dots; // in the order in which they jump

    static void BindMethods();

    Routine Animating();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    RoutineHandle routine;
};

} // namespace tw
