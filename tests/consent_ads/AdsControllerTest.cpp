/*
 * Drives the ads facade and checks it by the calls it leaves on the recording mediation binding,
 * compared in order and in full. AdsController::instance() builds the facade, its manager and, if
 * the scene has none, the binding; the tests then call the facade and read back either short call
 * texts or the raw records. Tests that loop over cases call Restart first, so that each case
 * starts with a new engine and an empty call list. Reports travel the other way, from the binding
 * to the facade's handlers and on to its class-wide events, which belong to no engine and are
 * cleared by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsentAdsFixture.h"
#include "consent_ads/MediationAdsManager.h"

namespace tw::test {
namespace {

using AdsFacade = ConsentAdsFixture;

// A subscriber to the facade's class-wide events.
class AdEventCounter : public Component {
public:
    // The events carry no argument, so a listener can count them but not tell which placement they
    // were for. The facade has to check the placement before it raises them.
    int rewarded = 0;
    int closed = 0;
    void OnRewarded() { ++rewarded; }
    void OnClosed() { ++closed; }
};

// Joins the lists in the order given. With the ten start-up calls, Concat({startUp, {"reconfigure
// withheld"}}) gives eleven entries, the reconfiguration last.
std::vector<std::string> Concat(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The facade's state table, one row per path through it: 'I' is InitializeAds, 'w'
// Reconfigure(false); the calls are every SDK call from the first use on.
struct FacadeRow {
    const char* name;
    // Run from left to right after the facade is created. An empty string tests creation alone.
    std::string steps;
    // The whole list has to match, so a step that should do nothing shows as no addition: "II"
    // expects the same ten calls as "I".
    std::vector<std::string> calls;
    // Stays true once the service has started, even when consent is withdrawn: "Iw" ends with this
    // true and consentObtained false. That difference is what makes the next InitializeAds
    // reconfigure instead of starting again.
    bool initialized;
    bool consentObtained;
};

TEST_F(AdsFacade, FollowsItsStateTable) {
    const std::vector<std::string> startUp = StartUpCalls();
    const FacadeRow rows[] = {
        {"first use: created, not started", "", {}, false, false},
        {"created, not started + InitializeAds", "I", startUp, true, true},
        {"created, not started + Reconfigure(false)", "w", {"reconfigure withheld"}, false, false},
        {"withheld before the start, then InitializeAds starts in full", "wI",
         Concat({{"reconfigure withheld"}, startUp}), true, true},
        {"started with consent + InitializeAds: nothing", "II", startUp, true, true},
        {"started with consent + Reconfigure(false)", "Iw", Concat({startUp, {"reconfigure withheld"}}), true,
         false},
        {"started without consent + InitializeAds: reconfigured, not started again", "IwI",
         Concat({startUp, {"reconfigure withheld", "reconfigure obtained"}}), true, true},
        {"and once more: nothing", "IwII",
         Concat({startUp, {"reconfigure withheld", "reconfigure obtained"}}), true, true},
    };
    for (const FacadeRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Without a new engine the next row would find the facade already started, with the
        // previous row's calls at the head of its list.
        Restart();
        AdsController* ads = AdsController::instance();
        ASSERT_NE(ads, nullptr);
        for (char step : row.steps) {
            if (step == 'I')
                ads->InitializeAds();
            else
                ads->Reconfigure(false);
        }
        EXPECT_EQ(SdkCalls(), row.calls);
        EXPECT_EQ(ads->initialized, row.initialized);
        EXPECT_EQ(ads->consentObtained, row.consentObtained);
    }
}

TEST_F(AdsFacade, FirstUseBuildsFacadeManagerAndBindingOnOneKeptObject) {
    AdsController* ads = AdsController::instance();
    ASSERT_NE(ads, nullptr);
    SceneObject* object = ads->Owner();
    EXPECT_EQ(object->Name(), "(singleton) AdsController");
    EXPECT_TRUE(object->KeepAcrossLoads());
    auto* manager = object->GetComponent<MediationAdsManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(ads->AdsManager.Get(), manager);
    EXPECT_EQ(manager->binding.Get(), object->GetComponent<AdMediationBinding>());
    // Placements are created by InitializeAds, not by first use, so no SDK call goes out before
    // the consent is settled.
    EXPECT_FALSE(manager->placementsCreated);
    EXPECT_TRUE(SdkCalls().empty());
}

TEST_F(AdsFacade, ManagerUsesABindingAlreadyInTheScene) {
    // The binding has to be in the scene before the first instance() call, because that call is
    // where the manager looks for one before adding its own.
    SceneObject* bridge = engine->CreateObject("AdMediationBridge");
    auto* placed = bridge->AddComponent<AdMediationBinding>();
    AdsController* ads = AdsController::instance();
    EXPECT_EQ(ads->Owner()->GetComponent<AdMediationBinding>(), nullptr);
    ads->InitializeAds();
    // Read from the placed binding itself, which proves that the calls went to this one.
    EXPECT_EQ(Briefs(placed->calls), StartUpCalls());
}

TEST_F(AdsFacade, StartUpRecordSetsConsentRequiredDebugShakeAndGeolocationFromThePermission) {
    for (bool granted : {false, true}) {
        SCOPED_TRACE(granted ? "location granted" : "location not granted");
        Restart();
        // Set after the restart and before InitializeAds, so that it is in place when the start-up
        // record is built.
        SetLocationPermission(granted);
        AdsController::instance()->InitializeAds();
        AdMediationConfiguration expected; // the SDK's defaults...
        expected.simpleConsent = SimpleConsent::Obtained;
        expected.consentRequired = true;
        expected.useGeolocation = granted;
        expected.debugShake = false; // ...and the four fields the game sets
        // The start has to be the first call of all. at() throws on an empty list, which fails the
        // test instead of reading past the end.
        const RecordedCall& init = Binding()->calls.at(0);
        ASSERT_EQ(init.op, "initialise");
        EXPECT_EQ(init.args["objectName"], "(singleton) AdsController");
        EXPECT_EQ(init.args["configuration"], expected.ToJson());
    }
}

TEST_F(AdsFacade, ReconfigurationRecordSetsOnlyTheConsent) {
    // With the permission granted, the start-up record has useGeolocation true. The records
    // expected below leave that field at the SDK's default, so the start-up settings must not be
    // carried over.
    SetLocationPermission(true);
    AdsController* ads = AdsController::instance();
    ads->InitializeAds();
    ads->Reconfigure(false);
    ads->InitializeAds();
    const auto& calls = Binding()->calls;
    // Guards the subtraction below: size() is unsigned, and with fewer than two calls size() - 2
    // would wrap to a huge index.
    ASSERT_GE(calls.size(), 2u);
    // The two reconfigurations are the last calls: after ten start-up calls they sit at indexes 10
    // and 11 of 12.
    for (auto [index, consent] : {std::pair{calls.size() - 2, SimpleConsent::Withheld},
                                  std::pair{calls.size() - 1, SimpleConsent::Obtained}}) {
        AdMediationConfiguration expected;
        expected.simpleConsent = consent;
        expected.consentRequired = true;
        ASSERT_EQ(calls[index].op, "reconfigure");
        EXPECT_EQ(calls[index].args["configuration"], expected.ToJson());
    }
}

TEST_F(AdsFacade, EveryBannerCallUsesTheNameWithItsLeadingBlank) {
    AdsController* ads = AdsController::instance();
    ads->InitializeAds();
    ads->ShowBannerPlacement();
    ads->HideBannerPlacement();
    // Fifteen letters and the leading blank.
    EXPECT_EQ(MediationAdsManager::BannerPlacement.size(), 16u);
    std::vector<std::string> bannerOps;
    for (const RecordedCall& c : Binding()->calls) {
        // Calls such as initialise and version name no placement.
        if (!c.args.contains("placement")) continue;
        const std::string name = c.args["placement"];
        // Matches on part of the name, so that a call using the name without its blank is still
        // picked out and then fails the exact comparison below.
        if (name.find("Banner") == std::string::npos) continue;
        EXPECT_EQ(name, " BannerPlacement") << c.op;
        bannerOps.push_back(c.op);
    }
    // The first four come from the start, which leaves the banner hidden; addToView is the show
    // and the last removeFromView the hide.
    EXPECT_EQ(bannerOps, (std::vector<std::string>{"createPlacement", "startAutoReload", "setAlignment",
                                                   "removeFromView", "addToView", "removeFromView"}));
}

TEST_F(AdsFacade, AdQueriesAndShowsGoToTheirPlacements) {
    AdsController* ads = AdsController::instance();
    ads->InitializeAds();
    // Marks the end of the start-up calls, so that the comparison below covers only the queries
    // and shows.
    const std::size_t before = Binding()->calls.size();
    EXPECT_FALSE(ads->InterstitialAdLoaded()); // nothing loads by itself
    Binding()->MarkAdLoaded("RewardedVideoAd");
    EXPECT_TRUE(ads->RewardedAdLoaded());
    // Shown although the query above said no ad was loaded: the facade passes the request on and
    // makes no hasAd query of its own, as the list below proves.
    ads->ShowInterstitialAd();
    ads->ShowRewardedAd();
    const std::vector<std::string> all = SdkCalls();
    EXPECT_EQ(
        std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
        (std::vector<std::string>{"hasAd [FullscreenPlacement] -> false", "hasAd [RewardedVideoAd] -> true",
                                  "show [FullscreenPlacement]", "show [RewardedVideoAd]"}));
}

// The SDK's reports arrive by name at the facade's object; only the two report handlers can
// be reached there, and each raises its event only for its own placement, matched exactly.
struct ReportRow {
    const char* handler;
    const char* placement;
    int rewarded;
    int closed;
    // Whether the handler could be reached, not whether an event was raised: a known handler with
    // another placement is delivered and raises nothing.
    bool delivered;
};

TEST_F(AdsFacade, ReportsRaiseTheirEventOnlyForTheirPlacement) {
    // The near misses differ in case or by one trailing blank. InitializeAds and ShowRewardedAd
    // are real methods of the facade, yet a report can't call them.
    const ReportRow rows[] = {
        {"OnUserEarnedIncentive", "RewardedVideoAd", 1, 0, true},
        {"OnUserEarnedIncentive", "rewardedvideoad", 0, 0, true},
        {"OnUserEarnedIncentive", "FullscreenPlacement", 0, 0, true},
        {"OnResumeAfterAd", "FullscreenPlacement", 0, 1, true},
        {"OnResumeAfterAd", "RewardedVideoAd", 0, 0, true},
        {"OnResumeAfterAd", "FullscreenPlacement ", 0, 0, true},
        {"InitializeAds", "RewardedVideoAd", 0, 0, false},
        {"ShowRewardedAd", "RewardedVideoAd", 0, 0, false},
        {"onUserEarnedIncentive", "RewardedVideoAd", 0, 0, false},
    };
    for (const ReportRow& row : rows) {
        SCOPED_TRACE(std::string(row.handler) + "(" + row.placement + ")");
        Restart();
        AdsController::instance()->InitializeAds();
        // Created after the restart, since the component belongs to the current engine.
        auto* counter = engine->CreateObject("Listener")->AddComponent<AdEventCounter>();
        AdsController::OnRewardedAdWatched.AddListener(counter, &AdEventCounter::OnRewarded);
        AdsController::OnInterstitialAdClosed.AddListener(counter, &AdEventCounter::OnClosed);
        const std::size_t callsBefore = Binding()->calls.size();
        // Drops what the start logged, so that the warning count below is that of this one
        // delivery.
        log.Clear();

        EXPECT_EQ(Binding()->DeliverReport(row.handler, row.placement), row.delivered);
        EXPECT_EQ(counter->rewarded, row.rewarded);
        EXPECT_EQ(counter->closed, row.closed);
        EXPECT_EQ(Binding()->calls.size(), callsBefore); // a report never becomes an SDK call
        // Only an unreachable handler is worth a warning; a placement that doesn't match is
        // ignored without one.
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), row.delivered ? 0 : 1) << log.Dump();
        // The reward handler logs the placement it was given, even when it raises no event for it.
        if (std::string(row.handler) == "OnUserEarnedIncentive") {
            EXPECT_TRUE(log.Contains(row.placement)) << log.Dump();
        }
        // The events outlive the engine, so this row's listener has to go before the next restart
        // destroys it.
        AdsController::OnRewardedAdWatched.RemoveAllListeners();
        AdsController::OnInterstitialAdClosed.RemoveAllListeners();
    }
}

TEST_F(AdsFacade, ReportsWithoutSubscribersOrBeforeInitialiseAreHarmless) {
    AdsController* ads = AdsController::instance();
    // The facade and its binding exist by now, but the object name that reports are sent to is
    // only handed over by the initialise call.
    EXPECT_FALSE(Binding()->DeliverReport("OnResumeAfterAd", "FullscreenPlacement")); // not initialised
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
    ads->InitializeAds();
    EXPECT_TRUE(Binding()->DeliverReport("OnUserEarnedIncentive", "RewardedVideoAd"));
    EXPECT_TRUE(Binding()->DeliverReport("OnResumeAfterAd", "FullscreenPlacement"));
}

} // namespace
} // namespace tw::test
