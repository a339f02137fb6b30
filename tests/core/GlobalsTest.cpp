#include <gtest/gtest.h>

#include "core/Globals.h"
#include "engine/system/Random.h"
#include "support/ServiceFixture.h"

using namespace tw;

namespace {

using GlobalsTest = test::ServiceFixture;

TEST_F(GlobalsTest, CreationAppliesTheDisplaySettingsAndSeedsTheGenerator) {
    engine->Display() = {true, true, 30, false};
    Globals::seedOverride = 1234u;
    Globals* globals = Globals::instance();
    Globals::seedOverride.reset();
    ASSERT_NE(globals, nullptr);
    const DisplaySettings& d = engine->Display();
    EXPECT_FALSE(d.vsync);
    EXPECT_FALSE(d.multiTouch);
    EXPECT_EQ(d.targetFrameRate, 60);
    EXPECT_TRUE(d.screenNeverSleeps);
    EXPECT_FALSE(globals->playingAdultsMode);

    const int drawn = Random::Range(0, 1000000);
    Random::Seed(1234u);
    EXPECT_EQ(Random::Range(0, 1000000), drawn);
}

TEST_F(GlobalsTest, RateAppLinkCarriesTheApplicationId) {
    device.applicationId = "org.example.party";
    EXPECT_EQ(Globals::RateAppLink(), "https://play.google.com/store/apps/details?id=org.example.party");
    EXPECT_FALSE(Globals::PrivacyPolicyLink.empty());
}

TEST_F(GlobalsTest, ConsentHooksReachWhatTheLayerAboveSet) {
    int accepted = 0, withheld = 0;
    Globals::onRodoAccepted = [&] { ++accepted; };
    Globals::onRodoConsentWithhold = [&] { ++withheld; };
    Globals* globals = Globals::instance();
    globals->OnRodoAccepted();
    globals->OnRodoConsentWithhold();
    globals->OnRodoConsentWithhold();
    Globals::onRodoAccepted = nullptr;
    Globals::onRodoConsentWithhold = nullptr;
    globals->OnRodoAccepted(); // no hook: nothing happens
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(withheld, 2);
}

} // namespace
