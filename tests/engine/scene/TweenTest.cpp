#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/scene/TweenStore.h"

using namespace tw;

namespace {

class Animated : public Component {
public:
    std::vector<float> a, b;
    int aDone = 0, bDone = 0;
    std::uint64_t aDoneFrame = 0;
    void A(float v) { a.push_back(v); }
    void B(float v) { b.push_back(v); }
    void ADone() {
        ++aDone;
        aDoneFrame = Owner()->GetEngine().FrameCount();
    }
    void BDone() { ++bDone; }
};

struct TweenFixture : ::testing::Test {
    Engine engine;
    Animated* Make(SceneObject* parent = nullptr) {
        return engine.CreateObject("tweened", parent)->AddComponent<Animated>();
    }
};
using Tweens = TweenFixture;

TEST_F(Tweens, RunsToExactEndThenCompletesInALaterFrame) {
    Animated* c = Make();
    Tween::Value(c, 0.f, 1.f, 0.4f).OnUpdate(&Animated::A).SetEase(Ease::Linear).OnComplete(&Animated::ADone);
    engine.Advance(0.4);
    ASSERT_EQ(c->a.size(), 24u);
    EXPECT_NEAR(c->a.front(), 1.f / 24.f, 1e-5f);
    EXPECT_EQ(c->a.back(), 1.f);
    EXPECT_EQ(c->aDone, 1);
    engine.Advance(1.0);
    EXPECT_EQ(c->aDone, 1);
    EXPECT_EQ(engine.Tweens().RunningCount(), 0u);
}

TEST_F(Tweens, ZeroDurationStillCompletesNextFrame) {
    Animated* c = Make();
    Tween::Value(c, 3.f, 7.f, 0.f).OnUpdate(&Animated::A).OnComplete(&Animated::ADone);
    const auto startFrame = engine.FrameCount();
    engine.Frame(Engine::FRAME_60);
    EXPECT_EQ(c->a, std::vector<float>{7.f});
    EXPECT_EQ(c->aDoneFrame, startFrame + 1);
}

TEST_F(Tweens, DelayHoldsBackUpdatesAndTwoRunSideBySide) {
    Animated* c = Make();
    Tween::Value(c, 0.f, 1.f, 0.5f).OnUpdate(&Animated::A).OnComplete(&Animated::ADone);
    Tween::Value(c, 10.f, 20.f, 0.25f).OnUpdate(&Animated::B).Delay(0.5f).OnComplete(&Animated::BDone);
    engine.Advance(0.5);
    EXPECT_EQ(c->aDone, 1);
    EXPECT_TRUE(c->b.empty() || c->b.size() == 1u); // the delayed one begins right at 0.5 s
    engine.Advance(0.25);
    EXPECT_EQ(c->bDone, 1);
    EXPECT_EQ(c->b.back(), 20.f);
    EXPECT_GE(c->b.size(), 15u);
}

TEST_F(Tweens, CancelAllEndsOneObjectsTweensWithoutCompletion) {
    Animated* c = Make();
    Animated* other = Make();
    Tween::Value(c, 0.f, 1.f, 1.f).OnUpdate(&Animated::A).OnComplete(&Animated::ADone);
    Tween::Value(c, 0.f, 1.f, 1.f).OnUpdate(&Animated::B).OnComplete(&Animated::BDone);
    Tween::Value(other, 0.f, 1.f, 1.f).OnUpdate(&Animated::A).OnComplete(&Animated::ADone);
    engine.Advance(0.5);
    Tween::CancelAll(c->Owner());
    const auto seen = c->a.size();
    engine.Advance(1.0);
    EXPECT_EQ(c->a.size(), seen);
    EXPECT_EQ(c->aDone + c->bDone, 0);
    EXPECT_EQ(other->aDone, 1);
}

TEST_F(Tweens, DestroyingTheObjectOrAParentEndsItsTweensSilently) {
    SceneObject* parent = engine.CreateObject("panel");
    Animated* c = Make(parent);
    Tween::Value(c, 0.f, 1.f, 1.f).OnUpdate(&Animated::A).OnComplete(&Animated::ADone);
    engine.Advance(0.5);
    engine.Destroy(parent);
    engine.Advance(1.0); // would crash or complete if the tween outlived its target
    EXPECT_EQ(engine.Tweens().RunningCount(), 0u);
}

// A chain of tweens and waits; each link starts the next from its completion.
class Chain : public Component {
public:
    std::vector<float> durations;
    std::size_t next = 0;
    std::uint64_t lastFrame = 0;
    double lastNominal = -1.0;
    double lastFrameTime = -1.0;

    void Begin() { Link(); }
    void Ignore(float) {}
    void Link() {
        if (next == durations.size()) {
            lastFrame = Owner()->GetEngine().FrameCount();
            lastNominal = Owner()->GetEngine().Now();
            lastFrameTime = Owner()->GetEngine().Time();
            return;
        }
        const float d = durations[next];
        if (next++ % 2 == 0)
            Tween::Value(this, 0.f, 1.f, d).OnUpdate(&Chain::Ignore).OnComplete(&Chain::Link);
        else
            StartRoutine(Wait(d));
    }
    Routine Wait(float d) {
        co_await WaitForSeconds(d);
        Link();
    }
};

TEST_F(Tweens, ChainOfTwentyLandsInTheFrameItsNominalTotalSays) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> len(0.05f, 0.9f);
    std::vector<float> durations(20);
    double total = 0;
    for (float& d : durations)
        total += d = len(rng);

    struct Pattern {
        const char* name;
        std::vector<double> frames;
    };
    std::vector<double> jitter;
    std::uniform_real_distribution<double> dt(1.0 / 120.0, 1.0 / 25.0);
    for (int i = 0; i < 2000; ++i)
        jitter.push_back(dt(rng));
    const Pattern patterns[] = {{"60 fps", std::vector<double>(2000, 1.0 / 60.0)},
                                {"30 fps", std::vector<double>(2000, 1.0 / 30.0)},
                                {"jitter", jitter}};
    for (const auto& p : patterns) {
        Engine e;
        auto* chain = e.CreateObject("chain")->AddComponent<Chain>();
        chain->durations = durations;
        chain->Begin();
        // The frame whose time first reaches the nominal total.
        double t = 0;
        std::uint64_t expected = 0;
        for (std::size_t i = 0; i < p.frames.size(); ++i) {
            t += p.frames[i];
            if (t >= total - Engine::TIME_EPSILON) {
                expected = i + 1;
                break;
            }
        }
        for (std::size_t i = 0; i < p.frames.size() && chain->lastFrame == 0; ++i)
            e.Frame(p.frames[i]);
        EXPECT_EQ(chain->lastFrame, expected) << p.name;
        EXPECT_NEAR(chain->lastNominal, total, 1e-4) << p.name;
    }
}

// A fade in, a fade out, and a delayed fade in again, each started by the completion of the
// one before: an alpha's timeline as the round's question number runs it.
class Fades : public Component {
public:
    float alpha = 0.f;
    int stage = 0;
    void Set(float v) { alpha = v; }
    void Begin() { Tween::Value(this, 0.f, 1.f, 0.3f).SetEase(Ease::Linear).OnUpdate(&Fades::Set).OnComplete(&Fades::Next); }
    void Next() {
        if (++stage == 1)
            Tween::Value(this, 1.f, 0.f, 0.2f).SetEase(Ease::Linear).OnUpdate(&Fades::Set).OnComplete(&Fades::Next);
        else if (stage == 2)
            Tween::Value(this, 0.f, 1.f, 0.25f).SetEase(Ease::Linear).Delay(0.1f).OnUpdate(&Fades::Set).OnComplete(&Fades::Next);
    }
    // Where the alpha should be at `t` seconds after Begin.
    static float Ideal(double t) {
        if (t < 0.3) return static_cast<float>(t / 0.3);
        if (t < 0.5) return static_cast<float>(1.0 - (t - 0.3) / 0.2);
        if (t < 0.6) return 0.f;
        if (t < 0.85) return static_cast<float>((t - 0.6) / 0.25);
        return 1.f;
    }
};

TEST_F(Tweens, AChainShowsItsIdealTimelineOnEveryFrameWhateverTheFrameSteps) {
    std::mt19937 rng(25);
    std::uniform_real_distribution<double> dt(0.008, 0.092);
    std::vector<double> jitter;
    for (int i = 0; i < 60; ++i)
        jitter.push_back(dt(rng));
    const struct {
        const char* name;
        std::vector<double> frames;
    } patterns[] = {
        // Steps that end one tween just before the next is due, across a whole link, and
        // across two links in one frame.
        {"uneven", {0.016, 0.092, 0.030, 0.045, 0.008, 0.070, 0.030, 0.030, 0.092, 0.016, 0.150, 0.030, 0.050, 0.2, 0.05}},
        {"one long frame over two links", {0.1, 0.55, 0.1, 0.2}},
        {"browser-like jitter", jitter},
    };
    for (const auto& p : patterns) {
        Engine e;
        auto* fades = e.CreateObject("number")->AddComponent<Fades>();
        fades->Begin();
        const double start = e.Now();
        for (std::size_t i = 0; i < p.frames.size(); ++i) {
            e.Frame(p.frames[i]);
            const double t = e.Time() - start;
            if (t <= 1e-9) continue; // the frame that started the first tween
            EXPECT_NEAR(fades->alpha, Fades::Ideal(t), 1e-3f) << p.name << ", frame " << i << " at " << t << " s";
        }
    }
}

TEST_F(Tweens, SteadyStateReusesRecords) {
    Animated* c = Make();
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 100; ++i)
            Tween::Value(c, 0.f, 1.f, 0.1f).OnUpdate(&Animated::A);
        engine.Advance(0.2);
        c->a.clear();
    }
    EXPECT_EQ(engine.Tweens().RunningCount(), 0u);
    EXPECT_LE(engine.Tweens().Capacity(), 256u);
}

} // namespace
