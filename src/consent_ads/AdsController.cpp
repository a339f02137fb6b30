#include "consent_ads/AdsController.h"

#include "consent_ads/MediationAdsManager.h"
#include "core/PlatformUtilities.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/ClassBuilder.h"

namespace tw {

void AdsController::BindMethods() {
    Registry::Class<AdsController>("AdsController")
        .Field("AdsManager", &AdsController::AdsManager)
        .Field("initialized", &AdsController::initialized)
        .Field("consentObtained", &AdsController::consentObtained);
}

void AdsController::Awake() {
    Owner()->GetEngine().MarkKeepAcrossLoads(Owner());
    AdsManager.Reset(Owner()->AddComponent<MediationAdsManager>());
}

void AdsController::InitializeAds() {
    IAdsManager* manager = AdsManager.Get();
    if (!manager) return; // the facade is going down with the application
    if (initialized) {
        if (!consentObtained) Reconfigure(true);
        return;
    }
    const bool started = manager->InitializeAds();
    consentObtained = started;
    initialized = started;
}

void AdsController::Reconfigure(bool value) {
    if (IAdsManager* manager = AdsManager.Get()) consentObtained = manager->Reconfigure(value);
}

bool AdsController::IsLocationGranted() {
    return PlatformUtilities::IsLocationPermissionGranted();
}

bool AdsController::RewardedAdLoaded() {
    IAdsManager* manager = AdsManager.Get();
    return manager && manager->RewardedAdLoaded();
}

bool AdsController::InterstitialAdLoaded() {
    IAdsManager* manager = AdsManager.Get();
    return manager && manager->InterstitialAdLoaded();
}

void AdsController::ShowInterstitialAd() {
    if (IAdsManager* manager = AdsManager.Get()) manager->ShowInterstitialAd();
}

void AdsController::ShowRewardedAd() {
    if (IAdsManager* manager = AdsManager.Get()) manager->ShowRewardedAd();
}

void AdsController::ShowBannerPlacement() {
    if (IAdsManager* manager = AdsManager.Get()) manager->SetBannerVisibility(true);
}

void AdsController::HideBannerPlacement() {
    if (IAdsManager* manager = AdsManager.Get()) manager->SetBannerVisibility(false);
}

} // namespace tw
