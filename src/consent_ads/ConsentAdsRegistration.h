#pragma once

namespace tw {

// Registers the consent and ads component classes (and the stand-ins of the ad-mediation SDK
// and the analytics client) with the Registry, and connects the consent hooks of Globals to the
// ads facade. The app calls it, with the other modules' registration functions, before loading
// any template; calling it again is harmless.
void RegisterConsentAdsComponents();

} // namespace tw
