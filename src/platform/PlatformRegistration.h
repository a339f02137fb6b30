#pragma once

namespace tw {

// Registers the engine's own component classes with the Registry (the Animator). The app calls
// it, with the game modules' registration functions, before loading any template. Calling it
// again is harmless.
void RegisterPlatformComponents();

} // namespace tw
