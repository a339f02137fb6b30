/*
 * Tests the background's colour change on a single object holding a gradient and its controller,
 * without the game scene. Each test starts a blend, steps the engine by whole frames and compares
 * the gradient's base colours, its drawn colours and the number of running routines. The fixture
 * runs one frame before each test, so the component has started by then.
 */
#include <gtest/gtest.h>

#include "engine/scene/Engine.h"
#include "menus/UI_Background.h"
#include "widgets/GradientEffect.h"

using namespace tw;

namespace {

// The red, green and blue values all differ between the default and adult pairs, so a half-done
// blend equals neither end.
constexpr Color DEFAULT1{0.2f, 0.4f, 0.9f, 1.f};
constexpr Color DEFAULT2{0.1f, 0.8f, 0.7f, 1.f};
constexpr Color ADULTS1{0.9f, 0.1f, 0.3f, 1.f};
constexpr Color ADULTS2{0.5f, 0.f, 0.4f, 1.f};

struct BackgroundTest : ::testing::Test {
    Engine engine;
    SceneObject* object = nullptr;
    UI_Background* background = nullptr;
    GradientEffect* gradient = nullptr;

    void SetUp() override {
        object = engine.CreateObject("Background");
        gradient = object->AddComponent<GradientEffect>();
        gradient->SetColors(DEFAULT1, DEFAULT2);
        background = object->AddComponent<UI_Background>();
        background->defaultColor1 = DEFAULT1;
        background->defaultColor2 = DEFAULT2;
        background->adultsColor1 = ADULTS1;
        background->adultsColor2 = ADULTS2;
        // Linked before the first frame below, so the reference is in place when the component
        // starts.
        background->backgroundGradient = gradient;
        engine.Frame(Engine::FRAME_60);
    }

    // The pair drawn this frame is the blended one: the change runs after the cycle's step.
    void ExpectDrawnIsBase() const {
        // The cycle has already stepped in this frame, so a blend that stored only the base pair
        // would leave the drawn pair behind.
        EXPECT_EQ(gradient->ShownColor1(), gradient->color1);
        EXPECT_EQ(gradient->ShownColor2(), gradient->color2);
    }
};

TEST_F(BackgroundTest, ChangeBlendsForOneSecondAndEndsExactly) {
    EXPECT_TRUE(object->KeepAcrossLoads());
    background->ChangeBackgroundColorsToAdult();
    EXPECT_EQ(gradient->color1, DEFAULT1) << "nothing moves in the first step";
    // Half a second at 60 frames per second; the 31 frames further down make 61, one past the full
    // second.
    engine.AdvanceFrames(30);
    ExpectDrawnIsBase();
    EXPECT_NE(gradient->color1, DEFAULT1);
    EXPECT_NE(gradient->color1, ADULTS1);
    engine.AdvanceFrames(31);
    EXPECT_EQ(gradient->color1, ADULTS1);
    EXPECT_EQ(gradient->color2, ADULTS2);
    EXPECT_EQ(engine.Routines().RunningCount(), 0u);
}

TEST_F(BackgroundTest, LaterChangeWinsWhenTheyOverlap) {
    background->ChangeBackgroundColorsToAdult();
    engine.AdvanceFrames(30);
    background->ChangeBackgroundColorsToDefault();
    // The adult change is now 61 frames old and the default one 31, so one routine is left; after
    // 31 more the default one is 62 frames old and done.
    engine.AdvanceFrames(31); // the adult change has ended; the default one goes on
    EXPECT_EQ(engine.Routines().RunningCount(), 1u);
    ExpectDrawnIsBase();
    engine.AdvanceFrames(31);
    EXPECT_EQ(engine.Routines().RunningCount(), 0u);
    EXPECT_EQ(gradient->color1, DEFAULT1);
    EXPECT_EQ(gradient->color2, DEFAULT2);
}

} // namespace
