/*
 * Makes Animator known to the Registry through its BindMethods.
 */
#include "platform/PlatformRegistration.h"

#include "platform/Animator.h"

namespace tw {

void RegisterPlatformComponents() {
    Animator::BindMethods();
}

} // namespace tw
