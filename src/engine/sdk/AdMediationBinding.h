#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/sdk/IAdMediationSdk.h"
#include "engine/sdk/RecordedCall.h"

namespace tw {

// The local stand-in of the ad-mediation SDK's bridge component. No ad network is reached: it
// records every call (the scene dump shows them as "calls") and writes each to the developer
// log on one line as "[AdMediation] op {args}". It never loads an ad by itself, so has-ad
// answers false unless a test marks a created placement as loaded.
class AdMediationBinding : public Component, public IAdMediationSdk {
public:
    static constexpr std::string_view VERSION = "local-stand-in 1.0";

    std::vector<RecordedCall> calls;

    // Registers "AdMediationBinding" with its read-only setting "calls".
    static void BindMethods();

    void Initialise(const std::string& objectName, const AdMediationConfiguration& configuration) override;
    std::string Version() override;
    void CreatePlacement(const std::string& placement, PlacementSize size) override;
    void StartAutoReload(const std::string& placement) override;
    void SetAlignment(const std::string& placement, ScreenAlignment alignment) override;
    void AddToView(const std::string& placement) override;
    void RemoveFromView(const std::string& placement) override;
    void Reconfigure(const AdMediationConfiguration& configuration) override;
    bool HasAd(const std::string& placement) override;
    void Show(const std::string& placement) override;

    // Delivers a report of the SDK by its handler name to the components of the object named at
    // Initialise that take such reports. Only "OnUserEarnedIncentive" and "OnResumeAfterAd" are
    // delivered; any other name, a report before Initialise, or a missing object is ignored
    // with a warning. True when at least one component received it.
    bool DeliverReport(std::string_view handlerName, const std::string& placementName);

    // Stand-in only: an ad is now ready on a created placement (ignored for others).
    void MarkAdLoaded(const std::string& placement);

    // The object name given at Initialise; empty before.
    const std::string& ReportObjectName() const { return reportObject; }

private:
    void Record(RecordedCall call);

    std::string reportObject;
    std::set<std::string, std::less<>> placements;
    std::set<std::string, std::less<>> loaded;
};

} // namespace tw
