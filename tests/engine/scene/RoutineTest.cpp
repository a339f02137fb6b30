#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Engine.h"

using namespace tw;

namespace {

class Looper : public Component {
public:
    std::vector<double> steps;
    int frames = 0;
    bool finished = false;
    RoutineHandle handle;

    Routine Loop(float period) {
        for (;;) {
            steps.push_back(Owner()->GetEngine().Now());
            co_await WaitForSeconds(period);
        }
    }
    Routine Frames() {
        for (int i = 0; i < 3; ++i) {
            ++frames;
            co_await NextFrame();
        }
        finished = true;
    }
    // Deactivates its own object from inside a step; the frame must survive until it suspends.
    Routine DisableSelf() {
        co_await WaitForSeconds(0.1f);
        Owner()->SetActive(false);
        steps.push_back(-1.0);
        co_await WaitForSeconds(0.1f);
        steps.push_back(-2.0); // never reached
    }
};

struct RoutineFixture : ::testing::Test {
    Engine engine;
    Looper* looper = engine.CreateObject("looper")->AddComponent<Looper>();
};
using Routines = RoutineFixture;

TEST_F(Routines, FirstStepRunsAtOnceAndWaitsKeepNominalTime) {
    looper->handle = looper->StartRoutine(looper->Loop(0.25f));
    ASSERT_EQ(looper->steps.size(), 1u);
    engine.Advance(1.0, 1.0 / 45.0); // frames do not divide the period
    ASSERT_EQ(looper->steps.size(), 5u);
    for (std::size_t i = 0; i < looper->steps.size(); ++i)
        EXPECT_NEAR(looper->steps[i], 0.25 * i, 1e-9);
}

TEST_F(Routines, NextFrameResumesOncePerFrame) {
    looper->StartRoutine(looper->Frames());
    EXPECT_EQ(looper->frames, 1);
    engine.Frame(Engine::FRAME_60);
    EXPECT_EQ(looper->frames, 2);
    engine.AdvanceFrames(5);
    EXPECT_EQ(looper->frames, 3);
    EXPECT_TRUE(looper->finished);
    EXPECT_EQ(engine.Routines().RunningCount(), 0u);
}

TEST_F(Routines, StopDisableAndDestroyEachEndTheRoutine) {
    looper->handle = looper->StartRoutine(looper->Loop(0.1f));
    engine.Advance(0.3);
    looper->StopRoutine(looper->handle);
    EXPECT_FALSE(engine.Routines().IsRunning(looper->handle));
    auto seen = looper->steps.size();
    engine.Advance(0.5);
    EXPECT_EQ(looper->steps.size(), seen);

    looper->StartRoutine(looper->Loop(0.1f));
    looper->Owner()->SetActive(false);
    EXPECT_EQ(engine.Routines().RunningCount(), 0u);
    looper->Owner()->SetActive(true); // re-enabling does not resume it
    seen = looper->steps.size();
    engine.Advance(0.5);
    EXPECT_EQ(looper->steps.size(), seen);

    looper->StartRoutine(looper->Loop(0.1f));
    engine.Destroy(looper->Owner());
    engine.Frame(Engine::FRAME_60);
    EXPECT_EQ(engine.Routines().RunningCount(), 0u);
}

TEST_F(Routines, DeactivatingItsOwnObjectFromAStepEndsItSafely) {
    looper->StartRoutine(looper->DisableSelf());
    engine.Advance(0.5);
    EXPECT_EQ(looper->steps, std::vector<double>{-1.0});
    EXPECT_EQ(engine.Routines().RunningCount(), 0u);
}

TEST_F(Routines, InactiveObjectStartsNothing) {
    looper->Owner()->SetActive(false);
    auto h = looper->StartRoutine(looper->Loop(0.1f));
    EXPECT_FALSE(h);
    EXPECT_TRUE(looper->steps.empty());
}

} // namespace
