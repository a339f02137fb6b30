#pragma once

#include <string>

#include "engine/sdk/AdMediationConfiguration.h"

namespace tw {

// The ad-mediation SDK as the game uses it. Placements are named; every call about a placement
// passes its name, and the SDK's reports name the placement they concern. The SDK reports no
// failures to the game.
class IAdMediationSdk {
public:
    virtual ~IAdMediationSdk() = default;

    // Starts the service. The SDK later reports events by calling handlers by name on the scene
    // object called `objectName` (see IAdMediationReports).
    virtual void Initialise(const std::string& objectName, const AdMediationConfiguration& configuration) = 0;
    // The SDK's version, for the developer log.
    virtual std::string Version() = 0;
    virtual void CreatePlacement(const std::string& placement, PlacementSize size) = 0;
    // The SDK keeps the placement loaded with an ad on its own.
    virtual void StartAutoReload(const std::string& placement) = 0;
    virtual void SetAlignment(const std::string& placement, ScreenAlignment alignment) = 0;
    virtual void AddToView(const std::string& placement) = 0;
    virtual void RemoveFromView(const std::string& placement) = 0;
    // The new configuration (the consent above all) applies from now on.
    virtual void Reconfigure(const AdMediationConfiguration& configuration) = 0;
    // True when an ad is ready on the placement; false for a placement without one.
    virtual bool HasAd(const std::string& placement) = 0;
    virtual void Show(const std::string& placement) = 0;
};

} // namespace tw
