#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/system/Math.h"
#include "widgets/GradientEffect.h"

namespace tw {

// The background behind every screen: switches its gradient between the menus' colour pair
// and the adult set's with a one-second blend. Its object survives scene reloads.
class UI_Background : public Component {
public:
    // How long a colour change takes.
    static constexpr float CHANGE_SECONDS = 1.f;

    Color defaultColor1;
    Color defaultColor2;
    Color adultsColor1;
    Color adultsColor2;
    Ref<GradientEffect> backgroundGradient;

    // Blend to the adult pair, or back to the default pair. A change already running is not
    // stopped: both blend each frame, and the one started later ends later and leaves its pair.
    void ChangeBackgroundColorsToAdult();
    void ChangeBackgroundColorsToDefault();

    static void BindMethods();

protected:
    void Awake() override;

private:
    Routine ChangingBackgroundColors(Color color1, Color color2);
};

} // namespace tw
