#include "menus/MenusRegistration.h"

#include "menus/GradientEffect.h"
#include "menus/UI_Background.h"
#include "menus/UI_Button.h"

namespace tw {

// The gradient first: the background's settings name it.
void RegisterMenusComponents() {
    GradientEffect::BindMethods();
    UI_Button::BindMethods();
    UI_Background::BindMethods();
}

} // namespace tw
