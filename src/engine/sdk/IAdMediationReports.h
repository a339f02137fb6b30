#pragma once

#include <string>

namespace tw {

// The reports the ad-mediation SDK delivers, by name, to the scene object it was initialised
// with. These two are the only names it may reach there.
class IAdMediationReports {
public:
    virtual ~IAdMediationReports() = default;

    // A rewarded ad has earned its reward.
    virtual void OnUserEarnedIncentive(const std::string& placementName) = 0;
    // The game resumes after a full-screen ad has closed.
    virtual void OnResumeAfterAd(const std::string& placementName) = 0;
};

} // namespace tw
