#include "widgets/WidgetsRegistration.h"

#include "engine/ui/UIRegistration.h"
#include "widgets/CanvasScalerMatchToAspectRatio.h"
#include "widgets/GradientEffect.h"
#include "widgets/UI_Button.h"

namespace tw {

void RegisterWidgetsComponents() {
    RegisterUIComponents();
    GradientEffect::BindMethods();
    UI_Button::BindMethods();
    CanvasScalerMatchToAspectRatio::BindMethods();
}

} // namespace tw
