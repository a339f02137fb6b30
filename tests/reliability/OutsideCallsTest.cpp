// Web addresses reach the browser only as one argument and only when they are https: a fake
// xdg-open (what SDL starts on Linux, without a shell) first on PATH records the arguments it
// gets. Shell syntax inside an address stays text; anything that is not https never starts it.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/sdl/SdlDevice.h"
#include "core/Globals.h"
#include "engine/system/Log.h"

#ifndef TWINSAY_TEST_TMP
#define TWINSAY_TEST_TMP "/tmp/twinsay-test-tmp"
#endif

namespace tw {
namespace {

class OutsideCalls : public ::testing::Test {
protected:
    std::filesystem::path folder;
    std::filesystem::path record; // what the fake opener got, one argument per NUL
    std::filesystem::path marker; // created only if a shell ran part of an address
    std::string savedPath;
    CapturingLogSink log;

    void SetUp() override {
        folder = std::filesystem::path(TWINSAY_TEST_TMP) / ("OutsideCalls-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "bin");
        record = folder / "opener-arguments";
        marker = folder / "shell-ran";
        const std::filesystem::path opener = folder / "bin" / "xdg-open";
        std::ofstream(opener)
            << "#!/bin/sh\n"
               "# Records its arguments, NUL after each, then moves the record in place.\n"
               "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$TWINSAY_FAKE_OPENER_RECORD.part\"\n"
               "mv \"$TWINSAY_FAKE_OPENER_RECORD.part\" \"$TWINSAY_FAKE_OPENER_RECORD\"\n";
        ::chmod(opener.c_str(), 0755);
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        ::setenv("PATH", ((folder / "bin").string() + ":" + savedPath).c_str(), 1);
        ::setenv("TWINSAY_FAKE_OPENER_RECORD", record.c_str(), 1);
    }

    void TearDown() override {
        ::setenv("PATH", savedPath.c_str(), 1);
        ::unsetenv("TWINSAY_FAKE_OPENER_RECORD");
        std::filesystem::remove_all(folder);
    }

    // The arguments the opener was started with; none if it was not started within `wait`.
    std::optional<std::vector<std::string>> OpenerArguments(std::chrono::milliseconds wait) {
        const auto end = std::chrono::steady_clock::now() + wait;
        while (!std::filesystem::exists(record)) {
            if (std::chrono::steady_clock::now() > end) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::ifstream in(record, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        const std::string all = s.str();
        std::vector<std::string> args;
        for (std::size_t start = 0; start < all.size();) {
            const std::size_t nul = all.find('\0', start);
            args.push_back(all.substr(start, nul - start));
            start = nul == std::string::npos ? all.size() : nul + 1;
        }
        std::filesystem::remove(record);
        return args;
    }

    static SdlDevice Browsing() {
        SdlDevice::Options o;
        o.openBrowser = true;
        return SdlDevice(o);
    }
};

TEST_F(OutsideCalls, HttpsAddressesReachTheOpenerAsOneArgument) {
    SdlDevice device = Browsing();
    const std::string touch = "touch${IFS}" + marker.string();
    const std::vector<std::string> addresses = {
        std::string(Globals::PrivacyPolicyLink),
        "https://example.com/a?b=1&c=$(" + touch + ")&d=`" + touch + "`;e|f>g<h'i\"j\\k#--l",
        "HTTPS://example.com/%20%0A?x=-y",
    };
    for (const std::string& url : addresses) {
        SCOPED_TRACE(url);
        ASSERT_TRUE(device.OpenUrl(url)) << log.Dump();
        const auto args = OpenerArguments(std::chrono::seconds(10));
        ASSERT_TRUE(args) << "the opener was not started";
        EXPECT_EQ(*args, std::vector<std::string>{url});
    }
    EXPECT_FALSE(std::filesystem::exists(marker)) << "part of an address ran in a shell";
}

TEST_F(OutsideCalls, TheStorePageOfTheBuildSettingsIsHttps) {
    const std::string store = Globals::RateAppLink();
    EXPECT_TRUE(SdlDevice::IsAcceptableUrl(store)) << store;
    EXPECT_TRUE(SdlDevice::IsAcceptableUrl(std::string(Globals::PrivacyPolicyLink)));
    SdlDevice device = Browsing();
    ASSERT_TRUE(device.OpenUrl(store));
    const auto args = OpenerArguments(std::chrono::seconds(10));
    ASSERT_TRUE(args);
    EXPECT_EQ(*args, std::vector<std::string>{store});
}

TEST_F(OutsideCalls, AnythingButHttpsNeverStartsTheOpener) {
    SdlDevice device = Browsing();
    const char* refused[] = {
        "http://example.com",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "--help",
        "-https://example.com",
        "https://-x example.com",
        "https://example.com/ --new-window",
        "https://example.com/\n--option",
        "https://example.com/\t",
        " https://example.com",
        "",
    };
    for (const char* url : refused) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(device.OpenUrl(url));
    }
    EXPECT_FALSE(OpenerArguments(std::chrono::milliseconds(300))) << "the opener was started";
}

} // namespace
} // namespace tw
