// The desktop device: language names from locale codes, the region passed on as given, web
// addresses limited to https, the data folder, and pause notices without repeats.
#include <gtest/gtest.h>

#include <filesystem>

#include "backends/sdl/SdlDevice.h"
#include "engine/system/LanguageNames.h"
#include "engine/system/Log.h"

namespace tw {
namespace {

TEST(LanguageNames, FromLocaleCodes) {
    const std::pair<const char*, const char*> cases[] = {
        {"en", "English"},
        {"pl", "Polish"},
        {"PL", "Polish"},
        {"de", "German"},
        {"pt_BR", "Portuguese"},
        {"en-GB", "English"},
        {"nb", "Norwegian"},
        {"uk", "Ukrainian"},
        {"zh", "Chinese"},
        {"xx", ""},
        {"", ""},
        {"eng", ""},
        {"C", ""},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(LanguageNameFromCode(code), name) << code;
    EXPECT_EQ(CanonicalLanguageName("polish"), "Polish");
    EXPECT_EQ(CanonicalLanguageName("Klingon"), "");
}

SdlDevice::Options Offline() {
    SdlDevice::Options o;
    o.openBrowser = false;
    return o;
}

TEST(SdlDevice, OverridesComeThroughUnchanged) {
    SdlDevice::Options o = Offline();
    o.language = "Polish";
    o.region = "pl"; // lower case stays lower case
    SdlDevice device(o);
    EXPECT_EQ(device.SystemLanguage(), "Polish");
    ASSERT_TRUE(device.Region().has_value());
    EXPECT_EQ(*device.Region(), "pl");
    EXPECT_EQ(device.ApplicationId(), TWINSAY_APP_ID);

    o.region = "";
    EXPECT_FALSE(SdlDevice(o).Region().has_value());
}

TEST(SdlDevice, OpensOnlyHttpsAddresses) {
    const std::pair<const char*, bool> cases[] = {
        {"https://play.google.com/store/apps/details?id=com.twinsay.game", true},
        {"HTTPS://example.com/privacy", true},
        {"http://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path", false},
        {"https://-flag", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--option", false},
        {"", false},
    };
    for (const auto& [url, ok] : cases)
        EXPECT_EQ(SdlDevice::IsAcceptableUrl(url), ok) << url;

    CapturingLogSink log;
    SdlDevice device(Offline());
    EXPECT_FALSE(device.OpenUrl("http://example.com"));
    EXPECT_TRUE(log.Contains("not https"));
    EXPECT_TRUE(device.OpenUrl("https://example.com/privacy")); // headless: logged, not opened
    EXPECT_TRUE(log.Contains("https://example.com/privacy"));
}

TEST(SdlDevice, CreatesTheDataFolderWhenAskedForIt) {
    const std::filesystem::path dir = std::filesystem::path(TWINSAY_TEST_TMP) / "device-data" / "nested";
    std::filesystem::remove_all(dir.parent_path());
    SdlDevice::Options o = Offline();
    o.dataDir = dir.string() + "/";
    SdlDevice device(o);
    EXPECT_EQ(device.PersistentDataPath(), dir.string());
    EXPECT_TRUE(std::filesystem::is_directory(dir));
}

TEST(SdlDevice, PauseNoticesDoNotRepeat) {
    SdlDevice device(Offline());
    std::vector<bool> notices;
    device.AddPauseListener([&](bool paused) { notices.push_back(paused); });
    device.SetPaused(true);
    device.SetPaused(true); // minimised and sent to the background at once
    device.SetPaused(false);
    device.SetPaused(false);
    EXPECT_EQ(notices, (std::vector<bool>{true, false}));
}

} // namespace
} // namespace tw
