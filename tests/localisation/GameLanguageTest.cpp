/*
 * Checks the numbering and names of the system languages, and the choice of game language from the
 * name a device reports. The choice is also kept in a static field, so the tests reset it between
 * cases and leave it reset at the end.
 */
#include <gtest/gtest.h>

#include "engine/system/Device.h"
#include "localisation/GameLanguage.h"
#include "localisation/SystemLanguage.h"

using namespace tw;

namespace {

TEST(SystemLanguage, FixedNumbersAndEnglishNames) {
    EXPECT_EQ(static_cast<int>(SystemLanguage::English), 10);
    EXPECT_EQ(static_cast<int>(SystemLanguage::Polish), 27);
    EXPECT_EQ(ToString(SystemLanguage::English), "English");
    EXPECT_EQ(ToString(SystemLanguage::Polish), "Polish");
    // Walks every number from 0 to Unknown, so each must have a name of its own that leads back to
    // it.
    for (int i = 0; i <= static_cast<int>(SystemLanguage::Unknown); ++i) {
        const auto language = static_cast<SystemLanguage>(i);
        EXPECT_EQ(SystemLanguageFromName(ToString(language)), language) << ToString(language);
    }
}

TEST(GameLanguage, DeviceLanguageMapsToEnglishOrPolish) {
    struct Case {
        const char* device;
        SystemLanguage game;
    };
    const Case cases[] = {
        {"English", SystemLanguage::English},   {"Polish", SystemLanguage::Polish},
        {"polish", SystemLanguage::Polish},     {"German", SystemLanguage::English},
        {"Ukrainian", SystemLanguage::English}, {"Klingon", SystemLanguage::English},
        {"", SystemLanguage::English},
    };
    FakeDevice device;
    Device::SetCurrent(&device);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        GameLanguage::ResetForTests();
        // After a reset the field holds neither possible answer, so the check after the call shows
        // that the call itself filled it in.
        EXPECT_NE(GameLanguage::currentDeviceLanguageSystem, SystemLanguage::English);
        EXPECT_NE(GameLanguage::currentDeviceLanguageSystem, SystemLanguage::Polish);
        device.language = c.device;
        EXPECT_EQ(GameLanguage::GetSystemLanguageForDevice(), c.game);
        EXPECT_EQ(GameLanguage::currentDeviceLanguageSystem, c.game);
    }
    // The device is a local of this test, so the global pointer is cleared before it goes away.
    Device::SetCurrent(nullptr);
    EXPECT_EQ(GameLanguage::GetSystemLanguageForDevice(), SystemLanguage::English)
        << "no device: unknown language";
    GameLanguage::ResetForTests();
}

} // namespace
