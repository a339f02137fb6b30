#pragma once

namespace tw {

// Registers the widgets every screen uses (the button, the gradient effect, the aspect-ratio
// scaler) with the Registry, after the engine's own classes. Calling it again is harmless.
void RegisterWidgetsComponents();

} // namespace tw
