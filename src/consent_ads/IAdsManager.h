#pragma once

#include "engine/scene/Event.h"

namespace tw {

// An advertising back end, as the ads facade drives it.
class IAdsManager {
public:
    virtual ~IAdsManager() = default;

    // Raised when a rewarded ad has earned its reward.
    virtual Event& OnRewardedAdWatched() = 0;
    // Raised when a full-screen ad has closed.
    virtual Event& OnInterstitialAdClosed() = 0;
    // A full-screen ad is ready.
    virtual bool InterstitialAdLoaded() = 0;
    // A rewarded ad is ready.
    virtual bool RewardedAdLoaded() = 0;
    // Starts the service; true when started.
    virtual bool InitializeAds() = 0;
    // Passes a new consent (true: obtained, false: withheld); returns the consent now in force.
    virtual bool Reconfigure(bool value) = 0;
    virtual void ShowInterstitialAd() = 0;
    virtual void ShowRewardedAd() = 0;
    virtual void SetBannerVisibility(bool isVisible) = 0;
};

} // namespace tw
