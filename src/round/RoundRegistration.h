#pragma once

namespace tw {

// Registers the round's component classes (and the lobby interface the round calls) with the
// Registry. The app calls it, with the other modules' registration functions, before loading
// any template; calling it again is harmless.
void RegisterRoundComponents();

} // namespace tw
