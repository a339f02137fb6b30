#pragma once

namespace tw {

// Registers the localisation's component classes with the Registry. The app calls it before
// loading any template; calling it again is harmless.
void RegisterLocalisationComponents();

} // namespace tw
