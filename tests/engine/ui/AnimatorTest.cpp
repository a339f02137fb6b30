/*
 * Plays clips on an Animator in a small scene and checks the values they write, the frame they
 * write them in and the time of the end call. The fixture builds a Panel holding the animator and
 * a child Content with a CanvasGroup. Clips are read from JSON, started by trigger name and moved
 * on by engine frames of chosen length. AnimatedPanel gets the end call through a handler
 * registered by name, notes the time and can start another clip from inside that call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/system/Log.h"
#include "engine/templates/ClassBuilder.h"
#include "engine/ui/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UIRegistration.h"

using namespace tw;

namespace {

// Stands in for a panel: its closing clip calls OnEndAnimation, which may chain another clip.
class AnimatedPanel : public Component {
public:
    std::vector<double> endTimes; // Now() at each OnEndAnimation
    std::vector<std::uint64_t> endFrames;
    int chainsLeft = 0;
    std::string chainTrigger;
    std::string triggerInUpdate; // sent from this component's Update, which runs before the animator's
    // Records Now() because during this call it is expected to give the clip's nominal end, which
    // can lie before the frame's own Time(). Sending the trigger from inside the call lets the
    // next clip start at that end.
    void OnEndAnimation() {
        Engine& engine = Owner()->GetEngine();
        endTimes.push_back(engine.Now());
        endFrames.push_back(engine.FrameCount());
        if (chainsLeft > 0) {
            --chainsLeft;
            Owner()->GetComponent<Animator>()->SetTrigger(chainTrigger);
        }
    }

protected:
    // Cleared after one use, or the next frame would send the trigger again and restart the clip.
    void Update() override {
        if (triggerInUpdate.empty()) return;
        Owner()->GetComponent<Animator>()->SetTrigger(triggerInUpdate);
        triggerInUpdate.clear();
    }
};

// A second component offering the same end method: it must not be the one called.
class LatePanel : public Component {
public:
    int calls = 0;
    void OnEndAnimation() { ++calls; }
};

// A clip that cannot be read fails the test with the codec's error text, but the test goes on with
// whatever was filled in.
AnimationClip Clip(const char* json) {
    AnimationClip clip;
    std::string error;
    EXPECT_TRUE(FieldCodec<AnimationClip>::Read(Json::parse(json), clip, error)) << error;
    return clip;
}

struct AnimatorFixture : ::testing::Test {
    Engine engine;
    SceneObject* panel = nullptr;
    SceneObject* content = nullptr;
    Animator* animator = nullptr;
    CanvasGroup* group = nullptr;
    AnimatedPanel* owner = nullptr;

    // Runs once, before the suite's first test. Both classes register the same handler name, so a
    // clip's endMethod string has two candidates when both sit on one object.
    static void SetUpTestSuite() {
        RegisterUIComponents();
        Registry::Class<AnimatedPanel>("TestAnimatedPanel")
            .Handler("OnEndAnimation", &AnimatedPanel::OnEndAnimation);
        Registry::Class<LatePanel>("TestLatePanel").Handler("OnEndAnimation", &LatePanel::OnEndAnimation);
    }

    void SetUp() override {
        panel = engine.CreateObject("Panel");
        // Added before the animator so that its Update runs first; the test that triggers from
        // Update relies on this order.
        owner = panel->AddComponent<AnimatedPanel>();
        animator = panel->AddComponent<Animator>();
        content = engine.CreateObject("Content", panel);
        group = content->AddComponent<CanvasGroup>();
        group->alpha = 0.f;
        engine.Frame(Engine::FRAME_60);
    }
};
using AnimatorTest = AnimatorFixture;

TEST_F(AnimatorTest, PlaysFromTheNextFrameToExactEndAndCallsTheEndMethodAtTheNominalEnd) {
    animator->clips = {Clip(R"({"name": "Appear", "endMethod": "OnEndAnimation",
        "tracks": [{"path": "Content", "property": "alpha",
                    "keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 1}]}]})")};
    const double started = engine.Time();
    animator->SetTrigger("Appear");
    EXPECT_EQ(group->alpha, 0.f); // nothing happens in the frame it was triggered
    // One frame is 1/60 s of a 0.5 s clip, so alpha is 1/30. With the next 28 frames it reaches
    // 29/30, just short of the end.
    engine.Frame(Engine::FRAME_60);
    EXPECT_NEAR(group->alpha, 1.f / 30.f, 1e-5f);
    engine.AdvanceFrames(28);
    EXPECT_LT(group->alpha, 1.f);
    EXPECT_TRUE(owner->endTimes.empty());
    engine.Frame(Engine::FRAME_60); // 30 frames = 0.5 s
    EXPECT_EQ(group->alpha, 1.f);
    ASSERT_EQ(owner->endTimes.size(), 1u);
    EXPECT_NEAR(owner->endTimes[0], started + 0.5, 1e-9);
    EXPECT_FALSE(animator->IsPlaying());

    // The state the clip left stays.
    group->alpha = 0.7f;
    engine.Advance(1.0);
    EXPECT_EQ(group->alpha, 0.7f);
    EXPECT_EQ(owner->endTimes.size(), 1u);
}

TEST_F(AnimatorTest, ATriggerSentEarlierInTheUpdatePhaseWaitsForTheNextFrame) {
    animator->clips = {Clip(R"({"name": "Show", "tracks": [
        {"path": "Content", "property": "alpha", "keys": [{"time": 0, "value": 0.5}, {"time": 1, "value": 1}]}]})")};
    // The first key is 0.5, so even a write at clip time 0 would move alpha off its initial 0. The
    // clip's first 1/60 s falls in the second frame.
    owner->triggerInUpdate = "Show";
    engine.Frame(Engine::FRAME_60);
    EXPECT_TRUE(animator->IsPlaying());
    EXPECT_EQ(group->alpha, 0.f);
    engine.Frame(Engine::FRAME_60);
    EXPECT_NEAR(group->alpha, 0.5f + 0.5f / 60.f, 1e-5f);
}

TEST_F(AnimatorTest, EachKeySegmentHasItsOwnEasing) {
    animator->clips = {Clip(R"({"name": "Pulse", "tracks": [
        {"path": "", "property": "scale", "keys": [
            {"time": 0, "value": 0, "ease": "easeOutQuad"}, {"time": 0.5, "value": 1, "ease": "linear"},
            {"time": 1.0, "value": 0}]},
        {"path": "Content", "property": "x", "keys": [{"time": 0, "value": 10}, {"time": 1.0, "value": 20}]},
        {"path": "Content", "property": "y", "keys": [{"time": 0.5, "value": -4}]}]})")};
    // A segment takes the easing of the key that opens it: at 0.25 s easeOutQuad gives 1 - 0.5 *
    // 0.5 = 0.75, and at 0.75 s the linear half is back down to 0.5. The empty path is the
    // animator's own object. With a single key, y holds -4 before and after that key's time.
    animator->SetTrigger("Pulse");
    struct Expect {
        double frame;
        float scale, x, y;
    };
    // Quarter-second frames: t = 0.25 is halfway through the easeOutQuad segment.
    const Expect table[] = {
        {0.25, 0.75f, 12.5f, -4.f},
        {0.25, 1.f, 15.f, -4.f},
        {0.25, 0.5f, 17.5f, -4.f},
        {0.25, 0.f, 20.f, -4.f},
    };
    for (const auto& e : table) {
        engine.Frame(e.frame);
        EXPECT_NEAR(panel->Rect().UniformScale(), e.scale, 1e-5f);
        EXPECT_NEAR(panel->Rect().localScale.z, e.scale, 1e-5f); // uniform
        EXPECT_NEAR(content->Rect().anchoredPosition.x, e.x, 1e-4f);
        EXPECT_EQ(content->Rect().anchoredPosition.y, e.y);
    }
}

// Clips end between frames, so the overshoot has to count towards the next clip. Starting at the
// observing frame instead could lose up to 0.05 s per clip.
TEST_F(AnimatorTest, ChainedClipsDoNotDriftUnderRaggedFrames) {
    animator->clips = {Clip(R"({"name": "A", "endMethod": "OnEndAnimation",
        "tracks": [{"path": "Content", "property": "alpha", "keys": [{"time": 0, "value": 0}, {"time": 0.1, "value": 1}]}]})")};
    owner->chainTrigger = "A";
    owner->chainsLeft = 19; // twenty clips of 0.1 s
    const double started = engine.Time();
    animator->SetTrigger("A");
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> frameTime(0.005, 0.05);
    // The 5 s limit ends the loop if the chain breaks; the size check then fails before endTimes
    // is indexed.
    while (owner->endTimes.size() < 20 && engine.Time() < started + 5.0)
        engine.Frame(frameTime(rng));
    ASSERT_EQ(owner->endTimes.size(), 20u);
    for (std::size_t i = 0; i < 20; ++i)
        EXPECT_NEAR(owner->endTimes[i], started + 0.1 * double(i + 1), 1e-6) << i;
    // The last end is observed in the first frame at or after its nominal time.
    EXPECT_GE(engine.Time() + Engine::TIME_EPSILON, started + 2.0);
    EXPECT_LT(engine.Time(), started + 2.0 + 0.05);
}

TEST_F(AnimatorTest, AHitchPastTheEndStillGivesEndValuesAndOneEndCall) {
    animator->clips = {Clip(R"({"name": "Hide", "endMethod": "OnEndAnimation", "tracks": [
        {"path": "Content", "property": "alpha", "keys": [{"time": 0, "value": 1}, {"time": 0.1, "value": 0.25}]}]})")};
    animator->SetTrigger("Hide");
    // Passes the end by 0.15 s. Without holding at the last key, alpha would run on to 1 - 0.75 *
    // 2.5 = -0.875.
    engine.Frame(0.25);
    EXPECT_EQ(group->alpha, 0.25f);
    EXPECT_EQ(owner->endTimes.size(), 1u);
    engine.Frame(0.25);
    EXPECT_EQ(owner->endTimes.size(), 1u);
}

TEST_F(AnimatorTest, ANewTriggerReplacesThePlayingClipWithoutItsEndMethod) {
    animator->clips = {
        Clip(R"({"name": "Appear", "endMethod": "OnEndAnimation", "tracks": [
            {"path": "Content", "property": "alpha", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]}]})"),
        Clip(R"({"name": "Hide", "tracks": [
            {"path": "Content", "property": "alpha", "keys": [{"time": 0, "value": 0.5}, {"time": 0.5, "value": 0}]}]})"),
    };
    animator->SetTrigger("Appear");
    engine.Advance(0.5);
    animator->SetTrigger("Hide");
    EXPECT_EQ(animator->PlayingClip(), "Hide");
    // Long enough for Hide to finish and for Appear's own end, 0.5 s away, to go by without a
    // call.
    engine.Advance(1.0);
    EXPECT_EQ(group->alpha, 0.f);
    EXPECT_TRUE(owner->endTimes.empty());

    CapturingLogSink log;
    animator->SetTrigger("Disappear");
    EXPECT_TRUE(log.Contains("no clip for trigger 'Disappear'"));
    EXPECT_FALSE(animator->IsPlaying());
}

TEST_F(AnimatorTest, EndMethodGoesToTheFirstComponentThatHasIt) {
    auto* late = panel->AddComponent<LatePanel>();
    animator->clips = {
        Clip(R"({"name": "Blink", "duration": 0.1, "endMethod": "OnEndAnimation", "tracks": []})")};
    animator->SetTrigger("Blink");
    engine.Advance(0.2);
    EXPECT_EQ(owner->endTimes.size(), 1u);
    EXPECT_EQ(late->calls, 0);
}

TEST_F(AnimatorTest, ATargetDestroyedMidClipIsSkipped) {
    SceneObject* badge = engine.CreateObject("Badge", panel);
    animator->clips = {Clip(R"({"name": "Both", "endMethod": "OnEndAnimation", "tracks": [
        {"path": "Badge", "property": "scale", "keys": [{"time": 0, "value": 1}, {"time": 0.5, "value": 2}]},
        {"path": "Content", "property": "alpha", "keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 1}]}]})")};
    animator->SetTrigger("Both");
    engine.Advance(0.1);
    // The clip has 0.4 s left here. Content's track must still reach its last key and the end call
    // must still come.
    engine.Destroy(badge);
    engine.Advance(0.5);
    EXPECT_EQ(group->alpha, 1.f);
    EXPECT_EQ(owner->endTimes.size(), 1u);
}

TEST_F(AnimatorTest, ObjectBeingDestroyedStartsNoClip) {
    animator->clips = {Clip(R"({"name": "Appear", "tracks": []})")};
    engine.Destroy(panel);
    // No frame has run since Destroy, so the component can still be called, but it must refuse to
    // start.
    animator->SetTrigger("Appear");
    EXPECT_FALSE(animator->IsPlaying());
}

} // namespace
