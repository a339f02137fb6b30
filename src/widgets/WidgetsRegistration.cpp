#include "widgets/WidgetsRegistration.h"

#include <utility>

#include "engine/ui/UIRegistration.h"
#include "widgets/CanvasScalerMatchToAspectRatio.h"
#include "widgets/GradientEffect.h"
#include "widgets/UI_Button.h"
#include "widgets/UI_ChoiceChip.h"

namespace tw {

void RegisterWidgetsComponents() {
    static bool registered = false; // asked for by every layer above: done the first time only
    if (std::exchange(registered, true)) return;
    RegisterUIComponents();
    GradientEffect::BindMethods();
    UI_Button::BindMethods();
    UI_ChoiceChip::BindMethods();
    CanvasScalerMatchToAspectRatio::BindMethods();
}

} // namespace tw
