#pragma once

namespace tw {

// Registers the menus' component classes with the Registry, after those of every layer they
// build on (the round, consent and ads, and below). The app calls it before loading any
// template; calling it again is harmless.
void RegisterMenusComponents();

} // namespace tw
