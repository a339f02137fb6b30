#pragma once

namespace tw {

// Registers the menus' component classes with the Registry. The app calls it before loading
// any template; calling it again is harmless.
void RegisterMenusComponents();

} // namespace tw
