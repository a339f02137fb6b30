#include <gtest/gtest.h>

#include "engine/scene/Engine.h"
#include "widgets/GradientEffect.h"

using namespace tw;

namespace {

constexpr Color RED{1.f, 0.f, 0.f, 1.f};
constexpr Color BLUE{0.f, 0.f, 1.f, 1.f};

void ExpectColor(Color actual, Color expected, float tolerance) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

TEST(GradientEffect, DirectionByAngle) {
    struct Case {
        float angle;
        bool ignoreAspect;
        Vec2 uv;
        float t; // 0: colour 2, 1: colour 1
    };
    const Case cases[] = {
        {0.f, true, {0.5f, 0.f}, 0.f},
        {0.f, true, {0.5f, 1.f}, 1.f},
        {0.f, true, {0.f, 0.25f}, 0.25f},
        {90.f, true, {0.f, 0.5f}, 0.f},
        {90.f, true, {1.f, 0.5f}, 1.f},
        {90.f, true, {0.25f, 1.f}, 0.25f},
        // Diagonals reach beyond 0..1 near two corners and are clamped there.
        {45.f, true, {0.f, 0.f}, 0.f},
        {45.f, true, {1.f, 1.f}, 1.f},
        {45.f, true, {0.f, 1.f}, 0.5f},
        {45.f, true, {1.f, 0.f}, 0.5f},
        {45.f, true, {0.6f, 0.6f}, 0.5f + 0.2f * 0.70710678f},
        // On a 200 x 100 rectangle the direction is corrected to normalised (0.5 cos, sin).
        {45.f, false, {1.f, 0.5f}, 0.5f + 0.5f * 0.89442719f},
        {45.f, false, {0.5f, 1.f}, 0.5f + 0.5f * 0.4472136f},
        {0.f, false, {0.5f, 1.f}, 1.f},
    };
    Engine engine;
    SceneObject* image = engine.CreateObject("Background");
    image->Rect().sizeDelta = {200.f, 100.f};
    GradientEffect* gradient = image->AddComponent<GradientEffect>();
    gradient->counterDelta = 0.f;
    gradient->SetColors(RED, BLUE);
    for (const Case& c : cases) {
        SCOPED_TRACE("angle " + std::to_string(c.angle) + " uv " + std::to_string(c.uv.x) + "," +
                     std::to_string(c.uv.y) + (c.ignoreAspect ? "" : " aspect"));
        gradient->angle = c.angle;
        gradient->ignoreAspectRatio = c.ignoreAspect;
        EXPECT_NEAR(gradient->GradientPosition(c.uv), c.t, 1e-5f);
        ExpectColor(gradient->VertexColor(c.uv, {1.f, 1.f, 1.f, 1.f}), Color::Lerp(BLUE, RED, c.t), 1e-5f);
    }
    // The vertex keeps its own colour, multiplied channel by channel.
    gradient->angle = 0.f;
    ExpectColor(gradient->VertexColor({0.5f, 1.f}, {0.5f, 1.f, 1.f, 0.25f}), {0.5f, 0.f, 0.f, 0.25f}, 1e-6f);
}

TEST(GradientEffect, FourPhaseCycle) {
    Engine engine;
    GradientEffect* gradient = engine.CreateObject("Background")->AddComponent<GradientEffect>();
    gradient->SetColors(RED, BLUE);
    const Color half = Color::Lerp(RED, BLUE, 0.5f);
    // At the default 0.5 steps per second each phase lasts 2 s; sampled in the middle of each.
    struct Sample {
        int frames; // total frames run so far at 1/60 s
        int phase;
        Color shown1, shown2;
    };
    const Sample samples[] = {
        {60, 0, RED, half},   // colour 2 turning into colour 1
        {180, 1, half, RED},  // colour 1 turning into colour 2: the pair reverses
        {300, 2, BLUE, half}, // colour 2 coming back
        {420, 3, half, BLUE}, // colour 1 coming back
        {540, 0, RED, half},  // and round again
    };
    int run = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.frames);
        engine.AdvanceFrames(s.frames - run);
        run = s.frames;
        EXPECT_EQ(gradient->Phase(), s.phase);
        ExpectColor(gradient->ShownColor1(), s.shown1, 0.05f);
        ExpectColor(gradient->ShownColor2(), s.shown2, 0.05f);
    }
    EXPECT_EQ(gradient->color1, RED) << "the base pair stays";
    EXPECT_EQ(gradient->color2, BLUE);
}

TEST(GradientEffect, StoppedCycleShowsTheBasePair) {
    Engine engine;
    GradientEffect* gradient = engine.CreateObject("Background")->AddComponent<GradientEffect>();
    gradient->counterDelta = 0.f;
    gradient->SetColors(RED, BLUE);
    engine.Advance(3.0);
    EXPECT_EQ(gradient->ShownColor1(), RED);
    EXPECT_EQ(gradient->ShownColor2(), BLUE);
}

} // namespace
