#pragma once

#include "consent_ads/IAdsManager.h"
#include "core/Singleton.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"

namespace tw {

// The ads facade, a scene-wide service. It owns the advertising back end and remembers
// whether the service has been started and with which consent, so that the service starts at
// most once per run and only a change of consent reaches it afterwards.
class AdsController : public Singleton<AdsController> {
public:
    // The back end, created with the facade on its own scene object.
    Ref<IAdsManager> AdsManager;
    // Subscribers to the reward of a rewarded ad, shared by all instances.
    static inline Event OnRewardedAdWatched;
    // Subscribers to the closing of a full-screen ad.
    static inline Event OnInterstitialAdClosed;
    // The service has been started.
    bool initialized = false;
    // The consent last passed to the service was consent obtained.
    bool consentObtained = false;

    static void BindMethods();

    // Starts the service with consent obtained; once started, only passes consent obtained on
    // if it was withheld since. Never starts the service twice.
    void InitializeAds();
    // Passes a new consent to the service (true: obtained, false: withheld).
    void Reconfigure(bool value);
    bool IsLocationGranted();

    bool RewardedAdLoaded();
    bool InterstitialAdLoaded();
    void ShowInterstitialAd();
    void ShowRewardedAd();
    void ShowBannerPlacement();
    void HideBannerPlacement();

protected:
    void Awake() override;
};

} // namespace tw
