/*
 * Checks at which moments the analytics controller has its client send the activation call, and in
 * what order the client is asked for its state, initialised and activated. The table test replays
 * a string of steps, one letter each, after a Restart and compares the client's whole list of
 * calls, so an extra call fails as surely as a missing one. The other tests cover a client already
 * placed in the scene and the log entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsentAdsFixture.h"
#include "consent_ads/FacebookAnalyticsController.h"

namespace tw::test {
namespace {

using AnalyticsActivation = ConsentAdsFixture;

// Steps: 'c' the controller is created with the scene, 'f' one frame (the client finishes a
// pending initialisation in its update), 'p' the application goes to the background, 'r' it
// returns. The calls are every call the analytics client received.
struct ActivationRow {
    const char* name;
    std::string steps;
    std::vector<std::string> calls;
};

// A pending initialisation sends its activation only when a frame completes it. In "cprf" the
// creation starts one, the return finds the client still not initialised and starts another, and
// the single frame completes both: two activateApp calls at the end.
TEST_F(AnalyticsActivation, SendsOneActivationOnCreationAndOnEachReturnFromTheBackground) {
    const ActivationRow rows[] = {
        {"creation with the client not initialised: activation from the completion",
         "cf",
         {"isInitialised -> false", "initialise", "activateApp"}},
        {"nothing is sent before the initialisation completes",
         "c",
         {"isInitialised -> false", "initialise"}},
        {"going to the background sends nothing",
         "cfp",
         {"isInitialised -> false", "initialise", "activateApp"}},
        {"each return sends one activation",
         "cfprprf",
         {"isInitialised -> false", "initialise", "activateApp", "isInitialised -> true", "activateApp",
          "isInitialised -> true", "activateApp"}},
        {"a return before the first initialisation completed starts another one",
         "cprf",
         {"isInitialised -> false", "initialise", "isInitialised -> false", "initialise", "activateApp",
          "activateApp"}},
    };
    for (const ActivationRow& row : rows) {
        SCOPED_TRACE(row.name);
        Restart();
        for (char step : row.steps) {
            switch (step) {
            case 'c':
                engine->CreateObject("Analytics")->AddComponent<FacebookAnalyticsController>();
                break;
            case 'f':
                engine->Frame(Engine::FRAME_60);
                break;
            case 'p':
                device.NotifyPause(true);
                break;
            case 'r':
                device.NotifyPause(false);
                break;
            }
        }
        EXPECT_EQ(AnalyticsCalls(), row.calls);
    }
}

TEST_F(AnalyticsActivation, UsesAClientAlreadyInTheSceneAndStopsListeningWhenDestroyed) {
    auto* placed = engine->CreateObject("AnalyticsClient")->AddComponent<AnalyticsClient>();
    SceneObject* object = engine->CreateObject("Analytics");
    auto* controller = object->AddComponent<FacebookAnalyticsController>();
    // The client stands in the scene first, so the controller must adopt it rather than add one to
    // its own object.
    EXPECT_EQ(controller->client.Get(), placed);
    EXPECT_EQ(object->GetComponent<AnalyticsClient>(), nullptr);
    engine->Frame(Engine::FRAME_60);
    engine->Destroy(object);
    // This frame lets the destruction take effect before the return is signalled. A controller
    // still listening would add "isInitialised -> true" and "activateApp" to the list below.
    engine->Frame(Engine::FRAME_60);
    device.NotifyPause(false);
    EXPECT_EQ(Briefs(placed->calls),
              (std::vector<std::string>{"isInitialised -> false", "initialise", "activateApp"}));
}

TEST_F(AnalyticsActivation, EveryCallIsLoggedOnOneLine) {
    engine->CreateObject("Analytics")->AddComponent<FacebookAnalyticsController>();
    engine->Frame(Engine::FRAME_60);
    EXPECT_EQ(log.Count(LogLevel::Info, "[Analytics] isInitialised {} -> false"), 1) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Info, "[Analytics] initialise {}"), 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "[Analytics] activateApp {}"), 1);
}

} // namespace
} // namespace tw::test
