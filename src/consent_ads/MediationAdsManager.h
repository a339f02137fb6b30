#pragma once

#include <string>

#include "consent_ads/IAdsManager.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/sdk/IAdMediationReports.h"
#include "engine/sdk/IAdMediationSdk.h"

namespace tw {

// The advertising back end on the ad-mediation SDK. It starts the SDK with the player's
// consent, creates the three placements once and keeps them loaded, and takes the SDK's reports
// (delivered by name to its scene object). No ad is ever shown by the game itself.
class MediationAdsManager : public Component, public IAdsManager, public IAdMediationReports {
public:
    // Placement names are keys shared with the SDK: calls and reports name them exactly.
    static inline const std::string InterstitialPlacement = "FullscreenPlacement";
    static inline const std::string RewardedPlacement = "RewardedVideoAd";
    // With its leading blank, 16 characters.
    static inline const std::string BannerPlacement = " BannerPlacement";

    // The SDK's bridge component: found in the scene when created, else added to this object.
    Ref<IAdMediationSdk> binding;
    // The SDK's version, read after start-up.
    std::string version;
    bool placementsCreated = false;

    static void BindMethods();

    Event& OnRewardedAdWatched() override;
    Event& OnInterstitialAdClosed() override;
    bool InterstitialAdLoaded() override;
    bool RewardedAdLoaded() override;
    // Initialises the SDK with consent obtained, creates the placements the first time, and
    // logs the SDK's version. Always true: the SDK reports no failure.
    bool InitializeAds() override;
    // Reconfigures the SDK with consent obtained (true) or withheld (false); returns `value`.
    bool Reconfigure(bool value) override;
    void ShowInterstitialAd() override;
    void ShowRewardedAd() override;
    void SetBannerVisibility(bool isVisible) override;

    // The SDK's reports.
    void OnUserEarnedIncentive(const std::string& placementName) override;
    void OnResumeAfterAd(const std::string& placementName) override;

protected:
    void Awake() override;

private:
    // The bridge, found or added again if it has gone.
    IAdMediationSdk& Sdk();
    void CreatePlacements();
};

} // namespace tw
