#include "consent_ads/MediationAdsManager.h"

#include "consent_ads/AdsController.h"
#include "core/PlatformUtilities.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/sdk/AdMediationBinding.h"
#include "engine/system/Log.h"
#include "engine/templates/ClassBuilder.h"

namespace tw {

void MediationAdsManager::BindMethods() {
    Registry::Class<MediationAdsManager>("MediationAdsManager")
        .Field("binding", &MediationAdsManager::binding)
        .Field("version", &MediationAdsManager::version)
        .Field("placementsCreated", &MediationAdsManager::placementsCreated);
}

void MediationAdsManager::Awake() {
    Sdk();
}

IAdMediationSdk& MediationAdsManager::Sdk() {
    if (IAdMediationSdk* sdk = binding.Get()) return *sdk;
    IAdMediationSdk* found = Owner()->GetEngine().FindFirst<IAdMediationSdk>();
    if (!found) found = Owner()->AddComponent<AdMediationBinding>();
    binding.Reset(found);
    return *found;
}

Event& MediationAdsManager::OnRewardedAdWatched() {
    return AdsController::OnRewardedAdWatched;
}
Event& MediationAdsManager::OnInterstitialAdClosed() {
    return AdsController::OnInterstitialAdClosed;
}

bool MediationAdsManager::InterstitialAdLoaded() {
    return Sdk().HasAd(InterstitialPlacement);
}
bool MediationAdsManager::RewardedAdLoaded() {
    return Sdk().HasAd(RewardedPlacement);
}

bool MediationAdsManager::InitializeAds() {
    AdMediationConfiguration configuration;
    configuration.simpleConsent = SimpleConsent::Obtained;
    configuration.consentRequired = true;
    configuration.useGeolocation = PlatformUtilities::IsLocationPermissionGranted();
    configuration.debugShake = false;
    Sdk().Initialise(Owner()->Name(), configuration);
    if (!placementsCreated) CreatePlacements();
    version = Sdk().Version();
    Log::Info("[Ads] Ad mediation SDK version: " + version);
    return true;
}

void MediationAdsManager::CreatePlacements() {
    IAdMediationSdk& sdk = Sdk();
    sdk.CreatePlacement(InterstitialPlacement, PlacementSize::Fullscreen);
    sdk.StartAutoReload(InterstitialPlacement);
    sdk.CreatePlacement(RewardedPlacement, PlacementSize::RewardedVideo);
    sdk.StartAutoReload(RewardedPlacement);
    sdk.CreatePlacement(BannerPlacement, PlacementSize::Banner320x53);
    sdk.StartAutoReload(BannerPlacement);
    sdk.SetAlignment(BannerPlacement, ScreenAlignment::BottomCenter);
    SetBannerVisibility(false);
    placementsCreated = true;
}

bool MediationAdsManager::Reconfigure(bool value) {
    // Only the consent: everything else stays at the SDK's defaults.
    AdMediationConfiguration configuration;
    configuration.simpleConsent = value ? SimpleConsent::Obtained : SimpleConsent::Withheld;
    configuration.consentRequired = true;
    Sdk().Reconfigure(configuration);
    return value;
}

void MediationAdsManager::ShowInterstitialAd() {
    Sdk().Show(InterstitialPlacement);
}
void MediationAdsManager::ShowRewardedAd() {
    Sdk().Show(RewardedPlacement);
}

void MediationAdsManager::SetBannerVisibility(bool isVisible) {
    if (isVisible)
        Sdk().AddToView(BannerPlacement);
    else
        Sdk().RemoveFromView(BannerPlacement);
}

void MediationAdsManager::OnUserEarnedIncentive(const std::string& placementName) {
    Log::Info("[Ads] Incentive earned on placement: " + placementName);
    if (placementName == RewardedPlacement && AdsController::OnRewardedAdWatched.ListenerCount() > 0)
        AdsController::OnRewardedAdWatched.Invoke();
}

void MediationAdsManager::OnResumeAfterAd(const std::string& placementName) {
    if (placementName == InterstitialPlacement && AdsController::OnInterstitialAdClosed.ListenerCount() > 0)
        AdsController::OnInterstitialAdClosed.Invoke();
}

} // namespace tw
