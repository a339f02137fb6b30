#include <vector>

#include "RoundFixture.h"
#include "round/DotsAnimation.h"
#include "round/UI_TimeToThinkCounter.h"

using namespace tw;
using namespace tw::test;

namespace {

// Notes when the class-wide countdown callback reaches it: the nominal time and the frame's.
class CountdownListener : public Component {
public:
    std::vector<double> nominal;
    std::vector<double> frames;
    void Completed() {
        nominal.push_back(Owner()->GetEngine().Now());
        frames.push_back(Owner()->GetEngine().Time());
    }

protected:
    void OnEnable() override {
        QuickGameUI::OnThinkTimerCompleted.AddListener(this, &CountdownListener::Completed);
    }
    void OnDisable() override {
        QuickGameUI::OnThinkTimerCompleted.RemoveListener(this, &CountdownListener::Completed);
    }
};

using RoundWidgets = RoundFixture;

UI_TimeToThinkCounter* MakeCounter(Engine& engine) {
    SceneObject* o = engine.CreateObject("Countdown");
    o->AddComponent<Text>()->text = "3";
    o->AddComponent<CanvasGroup>()->alpha = 0.f;
    return o->AddComponent<UI_TimeToThinkCounter>();
}

// One callback per FadeIn, 2.5 s after it (0.9 s wait, 0.4 s fade-in, three digits of 0.4 s);
// the digit vanishes in the same step; after ResetCounter it counts from 3 again.
TEST_F(RoundWidgets, TheCountdownCallsBackOnce2_5SecondsAfterItsFadeInStarts) {
    ASSERT_EQ(QuickGameUI::OnThinkTimerCompleted.ListenerCount(), 0u);
    UI_TimeToThinkCounter* counter = MakeCounter(*engine);
    auto* listener = engine->CreateObject("Listener")->AddComponent<CountdownListener>();
    engine->Advance(0.3);

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const double t0 = engine->Time();
        counter->FadeIn();
        std::vector<std::string> digits;
        while (engine->Time() < t0 + 3.5) {
            engine->Frame(FRAME);
            if (digits.empty() || digits.back() != counter->counterText->text)
                digits.push_back(counter->counterText->text);
        }
        ASSERT_EQ(listener->nominal.size(), static_cast<std::size_t>(run));
        EXPECT_NEAR(listener->nominal.back(), t0 + 2.5, 1e-6);
        EXPECT_NEAR(listener->frames.back(), t0 + 2.5, ONE_FRAME);
        EXPECT_EQ(digits, (std::vector<std::string>{"3", "2", "1"}));
        EXPECT_EQ(counter->counter, 0);
        EXPECT_EQ(counter->canvasGroup->alpha, 0.f);
        counter->ResetCounter();
        EXPECT_EQ(counter->counter, 3);
        EXPECT_EQ(counter->counterText->text, "3");
        EXPECT_EQ(counter->rectTransform->Rect().UniformScale(), 1.f);
    }

    // With nobody listening the countdown still ends and hides itself.
    listener->Owner()->SetActive(false);
    counter->FadeIn();
    engine->Advance(3.0);
    EXPECT_EQ(listener->nominal.size(), 2u);
    EXPECT_EQ(counter->counter, 0);
    EXPECT_EQ(counter->canvasGroup->alpha, 0.f);
}

// Three dots jump at 0, 0.15 and 0.30 s, the first again at 1.45 s; disabling the object
// stops the loop and enabling it starts again at the first dot.
TEST_F(RoundWidgets, DotsJumpInAWaveAndRestartWhenEnabledAgain) {
    SceneObject* o = engine->CreateObject("Dots");
    o->SetActive(false);
    auto* animation = o->AddComponent<DotsAnimation>();
    std::vector<SceneObject*> dots;
    for (int i = 0; i < 3; ++i) {
        SceneObject* d = engine->CreateObject("Dot" + std::to_string(i), o);
        d->Rect().anchoredPosition.y = ThinkBubbleDot::LOW_Y;
        animation->dots.emplace_back(d->AddComponent<ThinkBubbleDot>());
        dots.push_back(d);
    }
    // Rising edges: the first frame of each jump.
    std::vector<std::vector<double>> jumps(3);
    std::vector<float> last(3, ThinkBubbleDot::LOW_Y);
    auto run = [&](double until) {
        while (engine->Time() + FRAME / 2 < until) {
            engine->Frame(FRAME);
            for (std::size_t i = 0; i < dots.size(); ++i) {
                const float y = dots[i]->Rect().anchoredPosition.y;
                if (last[i] == ThinkBubbleDot::LOW_Y && y > ThinkBubbleDot::LOW_Y)
                    jumps[i].push_back(engine->Time());
                last[i] = y;
            }
        }
    };
    const double t0 = engine->Time();
    o->SetActive(true);
    run(t0 + 2.0);
    const double expected[3][2] = {{0.0, 1.45}, {0.15, 1.60}, {0.30, 1.75}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("dot " + std::to_string(i));
        ASSERT_EQ(jumps[i].size(), 2u);
        for (int k = 0; k < 2; ++k)
            EXPECT_NEAR(jumps[i][k] - t0, expected[i][k], ONE_FRAME);
    }
    EXPECT_NEAR(dots[0]->Rect().anchoredPosition.y, ThinkBubbleDot::LOW_Y, 1e-4f);

    o->SetActive(false);
    run(t0 + 4.0);
    for (const auto& j : jumps)
        EXPECT_EQ(j.size(), 2u);
    const double t1 = engine->Time();
    o->SetActive(true);
    run(t1 + 0.1);
    ASSERT_EQ(jumps[0].size(), 3u);
    EXPECT_NEAR(jumps[0][2] - t1, 0.0, ONE_FRAME);
    EXPECT_EQ(jumps[1].size(), 2u);
}

} // namespace
