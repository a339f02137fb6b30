// The built twinsay run as a player's automation would run it: headless, with a script that
// takes a screenshot and dumps the scene; bad arguments and bad scripts end with status 2.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/BinaryRun.h"

namespace tw::e2e {
namespace {

namespace fs = std::filesystem;

// Each test works in a folder named after itself, so tests never share scripts, pictures or data.
// P builds a path inside it.
class HeadlessScript : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(TWINSAY_TEST_TMP) / "e2e-headless" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Cleared before the test, not after: a failed run leaves its files to look at, and the
        // data folder is absent at the start, which the last check of the bad-arguments test
        // relies on.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    std::string P(const char* name) const { return (dir / name).string(); }
    // Writes the text and returns the path for --script. The temporary stream closes at the end of
    // its statement, so the file is complete before the path is used. The name is fixed: a second
    // call in one test replaces the first script.
    std::string Script(const std::string& text) const {
        std::ofstream(dir / "script.txt") << text;
        return P("script.txt");
    }
    fs::path dir;
};

TEST_F(HeadlessScript, ScreenshotAndDump) {
    const auto r =
        RunTwinsay({"--headless", "--data-dir", P("data"), "--language", "en", "--seed", "7", "--script",
                    Script("wait 0.5\nshot " + P("first.png") + "\ndump " + P("scene.json") + "\nquit\n")});
    ASSERT_EQ(r.status, 0) << r.output;

    SDL_Surface* image = IMG_Load(P("first.png").c_str());
    ASSERT_NE(image, nullptr) << IMG_GetError();
    EXPECT_EQ(image->w, 540);
    EXPECT_EQ(image->h, 1170);
    // Not an empty picture: fully opaque, the app's background at least.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_ARGB8888, 0);
    // One index runs over the whole picture, which relies on rows of four-byte pixels following
    // each other without padding.
    const auto* px = static_cast<const std::uint32_t*>(argb->pixels);
    int transparent = 0, black = 0;
    for (int i = 0; i < argb->w * argb->h; ++i) {
        // Each comparison adds 0 or 1. The top byte is alpha, so 0xFF000000 counts as black but
        // not as transparent.
        transparent += (px[i] >> 24) != 0xFF;
        black += (px[i] & 0xFFFFFFu) == 0;
    }
    EXPECT_EQ(transparent, 0);
    // Of 540 x 1170 = 631800 pixels, fewer than 315900 may be pure black.
    EXPECT_LT(black, argb->w * argb->h / 2);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(image);

    std::ifstream in(P("scene.json"));
    // With false as the last argument a syntax error gives a discarded value instead of an
    // exception, and the next line reports it.
    const auto dump = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(dump.is_discarded()) << "the dump is not JSON";
    ASSERT_TRUE(dump.contains("objects"));
    EXPECT_TRUE(dump["objects"].is_array());
    EXPECT_EQ(dump["frame"], 31); // one frame before the script, thirty for the wait
    EXPECT_NEAR(dump["time"].get<double>(), 31.0 / 60.0, 1e-9);
    for (const auto& o : dump["objects"]) {
        for (const char* key : {"path", "name", "active", "alpha", "rect", "scale", "text", "components"})
            EXPECT_TRUE(o.contains(key)) << key;
    }
}

TEST_F(HeadlessScript, SizeOption) {
    // The script has no quit line, so this also checks that a run ends by itself after its last
    // command.
    const auto r = RunTwinsay({"--headless", "--size", "300x650", "--data-dir", P("data"), "--script",
                               Script("shot " + P("small.jpg") + "\n")});
    ASSERT_EQ(r.status, 0) << r.output;
    SDL_Surface* image = IMG_Load(P("small.jpg").c_str());
    ASSERT_NE(image, nullptr) << IMG_GetError();
    EXPECT_EQ(image->w, 300);
    EXPECT_EQ(image->h, 650);
    SDL_FreeSurface(image);
}

TEST_F(HeadlessScript, WithoutAScriptItRunsASecondAndExits) {
    const auto r = RunTwinsay({"--headless", "--data-dir", P("data")});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_LT(r.seconds, 5.0);
}

TEST_F(HeadlessScript, BadArgumentsAndScriptsEndWithStatusTwo) {
    const std::string bad = Script("wait 0.1\nfly away\n");
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--headless", "--bogus"}, "--bogus"},
        {{"--headless", "--size", "big"}, "--size"},
        {{"--headless", "--seed", "-4"}, "--seed"},
        {{"--headless", "--script", P("missing.txt")}, "missing.txt"},
        {{"--headless", "--script", bad}, "script.txt:2: unknown command 'fly'"},
    };
    for (const auto& [args, message] : cases) {
        std::vector<std::string> a = args;
        // Every case gets the same data folder, so the single check after the loop covers them
        // all.
        a.insert(a.end(), {"--data-dir", P("data")});
        const auto r = RunTwinsay(a);
        EXPECT_EQ(r.status, 2) << args[1] << ": " << r.output;
        EXPECT_NE(r.output.find(message), std::string::npos) << r.output;
    }
    // A script that fails before it starts leaves the data folder untouched.
    EXPECT_FALSE(fs::exists(dir / "data"));
}

TEST_F(HeadlessScript, HelpListsTheOptions) {
    const auto r = RunTwinsay({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("--headless"), std::string::npos);
}

} // namespace
} // namespace tw::e2e
