#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AndroidUtilities.h"
#include "core/PlatformUtilities.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Text.h"
#include "widgets/GraphicsExtensions.h"

using namespace tw;

namespace {

// Android's runtime as the game sees it: an API level, an activity, a permission state.
class FakeAndroidBridge : public IAndroidBridge {
public:
    int sdkLevel = 30;
    int permissionState = -1;
    std::vector<std::string> calls;
    int activityToken = 0;

    int GetStaticIntField(const std::string& className, const std::string& fieldName,
                          const std::string& signature) override {
        calls.push_back("static " + className + "." + fieldName + " " + signature);
        return sdkLevel;
    }
    JavaObject CurrentActivity() override {
        calls.push_back("activity");
        return &activityToken;
    }
    int CheckSelfPermission(JavaObject activity, const std::string& permission) override {
        calls.push_back(std::string(activity == &activityToken ? "" : "wrong activity ") + "check " +
                        permission);
        return permissionState;
    }
};

TEST(AndroidUtilities, AsksTheActivityOnlyFromApiLevel23) {
    const std::string level = "static android/os/Build$VERSION.SDK_INT I";
    const std::string check = "check android.permission.ACCESS_FINE_LOCATION";
    struct Case {
        int sdk;
        int state;
        bool granted;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {22, -1, true, {level}},
        {23, -1, false, {level, "activity", check}},
        {23, 0, true, {level, "activity", check}},
        {34, 1, false, {level, "activity", check}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("API " + std::to_string(c.sdk) + ", state " + std::to_string(c.state));
        FakeAndroidBridge bridge;
        bridge.sdkLevel = c.sdk;
        bridge.permissionState = c.state;
        AndroidUtilities utilities(&bridge);
        EXPECT_EQ(utilities.IsLocationPermissionGranted(), c.granted);
        EXPECT_EQ(bridge.calls, c.calls);
    }
}

TEST(AndroidUtilities, AsksAgainOnEveryQuery) {
    FakeAndroidBridge bridge;
    PlatformUtilities::SetForTests(std::make_unique<AndroidUtilities>(&bridge));
    EXPECT_FALSE(PlatformUtilities::IsLocationPermissionGranted());
    bridge.permissionState = 0; // granted in the system settings meanwhile
    EXPECT_TRUE(PlatformUtilities::IsLocationPermissionGranted());
    PlatformUtilities::SetForTests(nullptr);
}

TEST(PlatformUtilities, DesktopBuildHasNoLocationPermission) {
    PlatformUtilities::SetForTests(nullptr);
    EXPECT_FALSE(PlatformUtilities::IsLocationPermissionGranted());
}

TEST(GraphicsExtensions, SetAlphaKeepsTheColour) {
    Engine engine;
    Text* text = engine.CreateObject("Label")->AddComponent<Text>();
    text->color = {1.f, 1.f, 1.f, 1.f};
    GraphicsExtensions::SetAlpha(text, 0.f);
    EXPECT_EQ(text->color, (Color{1.f, 1.f, 1.f, 0.f}));
    GraphicsExtensions::SetAlpha(text, 1.f);
    EXPECT_EQ(text->color, (Color{1.f, 1.f, 1.f, 1.f}));
    GraphicsExtensions::SetAlpha(nullptr, 0.5f); // nothing to do, no crash
}

} // namespace
