#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/Ease.h"

using namespace tw;

TEST(Ease, StandardCurvesAtSamplePoints) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::OutQuad, 0.25f, 0.4375f},
        {Ease::OutExpo, 0.1f, 0.5f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
        {Ease::InSine, 0.5f, 1.f - std::sqrt(0.5f)},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << ToString(c.ease) << " " << c.t;
    for (Ease e : {Ease::Linear, Ease::OutQuad, Ease::OutExpo, Ease::OutSine, Ease::InSine}) {
        EXPECT_EQ(Evaluate(e, 0.f), 0.f) << ToString(e);
        EXPECT_EQ(Evaluate(e, 1.f), 1.f) << ToString(e);
        EXPECT_EQ(ParseEase(ToString(e)), e);
    }
    EXPECT_FALSE(ParseEase("easeOutBounce"));
}
