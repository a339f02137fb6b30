#include <gtest/gtest.h>

#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "widgets/CanvasScalerMatchToAspectRatio.h"

using namespace tw;

namespace {

TEST(CanvasScalerMatchToAspectRatio, PicksWidthOrHeightOnceByAspect) {
    struct Case {
        float width, height;
        bool inverse;
        float weight;
    };
    const Case cases[] = {
        {1080.f, 1920.f, false, 1.f}, // wider than 6:13: fit the height
        {1080.f, 1920.f, true, 0.f},
        {1080.f, 2340.f, false, 0.f}, // exactly 6:13 in 32-bit floats counts as not wider
        {1080.f, 2340.f, true, 1.f},
        {1080.f, 2400.f, false, 0.f}, // narrower: fit the width
        {1080.f, 2400.f, true, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                     (c.inverse ? " inverse" : ""));
        Engine engine;
        CanvasScalerMatchToAspectRatio::screenSize = [&] { return Vec2{c.width, c.height}; };
        SceneObject* canvas = engine.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        CanvasScaler* scaler = canvas->AddComponent<CanvasScaler>();
        scaler->matchWidthOrHeight = 0.5f;
        // Settings come before creation, as a template gives them.
        auto owned = std::make_unique<CanvasScalerMatchToAspectRatio>();
        owned->inverseScale = c.inverse;
        canvas->AttachDeferred(std::move(owned));
        engine.RunPendingLifecycle(canvas);
        EXPECT_EQ(scaler->matchWidthOrHeight, c.weight);

        CanvasScalerMatchToAspectRatio::screenSize = [] { return Vec2{1080.f, 1000.f}; };
        engine.AdvanceFrames(2);
        EXPECT_EQ(scaler->matchWidthOrHeight, c.weight) << "a later change of resolution is not followed";
    }
    CanvasScalerMatchToAspectRatio::screenSize = nullptr;
}

} // namespace
