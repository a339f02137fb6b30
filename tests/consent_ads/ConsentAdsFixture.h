#pragma once

#include <memory>
#include <string>
#include <vector>

#include "consent_ads/AdsController.h"
#include "core/IPlatformUtilities.h"
#include "core/PlatformUtilities.h"
#include "engine/sdk/AdMediationBinding.h"
#include "engine/sdk/AnalyticsClient.h"
#include "support/ServiceFixture.h"

namespace tw::test {

// The location permission as the test sets it.
class FixedLocationPermission : public IPlatformUtilities {
public:
    explicit FixedLocationPermission(bool granted) : granted(granted) {}
    bool IsLocationPermissionGranted() override { return granted; }

private:
    bool granted;
};

// The scene services of ServiceFixture plus the ads facade, with every class the consent and
// ads code needs registered, and short readable forms of the stand-ins' recorded calls.
class ConsentAdsFixture : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        app::RegisterGameComponents();
        SetLocationPermission(false);
    }

    void TearDown() override {
        ServiceFixture::TearDown();
        AdsController::OnRewardedAdWatched.RemoveAllListeners();
        AdsController::OnInterstitialAdClosed.RemoveAllListeners();
        PlatformUtilities::SetForTests(nullptr);
    }

    static void SetLocationPermission(bool granted) {
        PlatformUtilities::SetForTests(std::make_unique<FixedLocationPermission>(granted));
    }

    // Ends this run of the game as the platform does and starts a new one on the same device
    // and data folder.
    void Restart() {
        engine.reset();
        ResetServices();
        engine.emplace();
    }

    AdMediationBinding* Binding() const { return engine->FindFirst<AdMediationBinding>(); }
    AnalyticsClient* Analytics() const { return engine->FindFirst<AnalyticsClient>(); }

    // One call as "op [placement] size/alignment consent -> result", e.g.
    // "createPlacement [ BannerPlacement] banner320x53" or "initialise obtained".
    static std::string Brief(const RecordedCall& call) {
        std::string s = call.op;
        const Json& a = call.args;
        if (a.contains("placement")) s += " [" + a["placement"].get<std::string>() + "]";
        if (a.contains("size")) s += " " + a["size"].get<std::string>();
        if (a.contains("alignment")) s += " " + a["alignment"].get<std::string>();
        if (a.contains("configuration")) s += " " + a["configuration"]["simpleConsent"].get<std::string>();
        if (!call.result.is_null() && call.result.is_boolean())
            s += call.result.get<bool>() ? " -> true" : " -> false";
        return s;
    }
    static std::vector<std::string> Briefs(const std::vector<RecordedCall>& calls) {
        std::vector<std::string> out;
        for (const RecordedCall& c : calls)
            out.push_back(Brief(c));
        return out;
    }
    // The ad-mediation SDK's calls so far; none when there is no binding.
    std::vector<std::string> SdkCalls() const {
        const AdMediationBinding* b = Binding();
        return b ? Briefs(b->calls) : std::vector<std::string>{};
    }
    int CountSdkCalls(const std::string& op) const {
        const AdMediationBinding* b = Binding();
        int n = 0;
        if (b)
            for (const RecordedCall& c : b->calls)
                n += c.op == op;
        return n;
    }
    std::vector<std::string> AnalyticsCalls() const {
        const AnalyticsClient* c = Analytics();
        return c ? Briefs(c->calls) : std::vector<std::string>{};
    }

    // What the SDK is asked when the service starts, in order.
    static std::vector<std::string> StartUpCalls() {
        return {"initialise obtained",
                "createPlacement [FullscreenPlacement] fullscreen",
                "startAutoReload [FullscreenPlacement]",
                "createPlacement [RewardedVideoAd] rewardedVideo",
                "startAutoReload [RewardedVideoAd]",
                "createPlacement [ BannerPlacement] banner320x53",
                "startAutoReload [ BannerPlacement]",
                "setAlignment [ BannerPlacement] bottomCenter",
                "removeFromView [ BannerPlacement]",
                "version"};
    }
};

} // namespace tw::test
