// The windowed game under a virtual X display: it opens its window, runs and quits cleanly,
// and a screenshot of the window reads back what the renderer drew.
#include <gtest/gtest.h>

#include <SDL_image.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "support/BinaryRun.h"

namespace tw::e2e {
namespace {

namespace fs = std::filesystem;

// xvfb-run in front of a command: a free display searched from a number of this process's
// own, so that tests running side by side do not race for the same one.
std::vector<std::string> Xvfb(std::vector<std::string> command) {
    std::vector<std::string> argv{"xvfb-run", "-a",
                                  "-n",       std::to_string(100 + getpid() % 800),
                                  "-s",       "-screen 0 1080x2400x24 -nolisten tcp"};
    argv.insert(argv.end(), command.begin(), command.end());
    return argv;
}

class WindowedRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(TWINSAY_TEST_TMP) / "e2e-windowed" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        const auto probe = RunProgram(Xvfb({"true"}), {}, 30.0);
        if (probe.status == -1 && probe.output.find("cannot start") != std::string::npos)
            GTEST_SKIP()
                << "xvfb-run is not installed (scripts/bootstrap installs xvfb): no display for a window";
        if (probe.status != 0) GTEST_SKIP() << "Xvfb cannot start here: " << probe.output;
    }
    BinaryResult Run(std::vector<std::string> args) {
        std::vector<std::string> command{TWINSAY_BINARY, "--data-dir", (dir / "data").string()};
        command.insert(command.end(), args.begin(), args.end());
        // Under the sanitizers, the system's libraries behind a window (D-Bus, Mesa) keep a few
        // allocations to the end; leaks of the game's own code are caught by the headless runs.
        return RunProgram(Xvfb(command), {"ASAN_OPTIONS=detect_leaks=0"}, 60.0);
    }
    fs::path dir;
};

TEST_F(WindowedRun, RunsForASecondAndQuitsCleanly) {
    const auto r = Run({"--quit-after", "1"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Window 450x975"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
    EXPECT_GT(r.seconds, 0.9);
}

// Mean colour of a picture, per channel.
std::array<double, 3> MeanColour(const fs::path& file, int& w, int& h) {
    std::array<double, 3> mean{};
    SDL_Surface* image = IMG_Load(file.string().c_str());
    if (!image) return mean;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_ARGB8888, 0);
    w = argb->w;
    h = argb->h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = static_cast<const std::uint32_t*>(argb->pixels)[y * argb->pitch / 4 + x];
            mean[0] += (p >> 16) & 0xFF;
            mean[1] += (p >> 8) & 0xFF;
            mean[2] += p & 0xFF;
        }
    for (double& m : mean)
        m /= static_cast<double>(w) * h;
    SDL_FreeSurface(argb);
    SDL_FreeSurface(image);
    return mean;
}

TEST_F(WindowedRun, TheWindowShowsWhatTheHeadlessScreenShows) {
    std::ofstream(dir / "window.txt") << "wait 0.3\nshot " << (dir / "window.png").string() << "\nquit\n";
    const auto r = Run({"--size", "300x650", "--script", (dir / "window.txt").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    std::ofstream(dir / "headless.txt") << "wait 0.3\nshot " << (dir / "headless.png").string() << "\nquit\n";
    const auto h = RunTwinsay({"--headless", "--size", "300x650", "--data-dir", (dir / "data").string(),
                               "--script", (dir / "headless.txt").string()});
    ASSERT_EQ(h.status, 0) << h.output;

    int ww = 0, wh = 0, hw = 0, hh = 0;
    const auto window = MeanColour(dir / "window.png", ww, wh);
    const auto headless = MeanColour(dir / "headless.png", hw, hh);
    EXPECT_EQ(ww, 300);
    EXPECT_EQ(wh, 650);
    EXPECT_EQ(hw, 300);
    EXPECT_EQ(hh, 650);
    // The same draw list through two renderers: only edges may differ a little.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(window[static_cast<std::size_t>(c)], headless[static_cast<std::size_t>(c)], 4.0) << c;
}

// Docks and task bars group a window under the desktop entry whose StartupWMClass (or name)
// is the window's class, and show the icon the window carries.
TEST_F(WindowedRun, TheWindowsClassIsTheDesktopEntrysAndItCarriesTheIcon) {
    std::ifstream entry(TWINSAY_DESKTOP_FILE);
    std::string line, wmClass;
    while (std::getline(entry, line))
        if (line.rfind("StartupWMClass=", 0) == 0) wmClass = line.substr(15);
    ASSERT_FALSE(wmClass.empty()) << TWINSAY_DESKTOP_FILE << " has no StartupWMClass";
    EXPECT_EQ(fs::path(TWINSAY_DESKTOP_FILE).stem().string(), wmClass);

    const fs::path props = dir / "xprop.txt";
    const std::string script = "\"$1\" --data-dir \"$2\" --quit-after 5 & game=$!\n"
                               "for i in $(seq 80); do\n"
                               "  xprop -name Twinsay WM_CLASS _NET_WM_ICON >\"$3\" 2>&1 && break; sleep 0.1\n"
                               "done\n"
                               "kill $game; wait $game\n";
    const auto r = RunProgram(Xvfb({"sh", "-c", script, "sh", TWINSAY_BINARY, (dir / "data").string(), props.string()}),
                              {"ASAN_OPTIONS=detect_leaks=0"}, 60.0);
    EXPECT_EQ(r.status, 0) << r.output;
    std::ifstream in(props);
    const std::string seen((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(seen.find("WM_CLASS(STRING) = \"" + wmClass + "\", \"" + wmClass + "\""), std::string::npos) << seen;
    EXPECT_NE(seen.find("_NET_WM_ICON(CARDINAL) = "), std::string::npos) << seen;
    EXPECT_NE(seen.find("Icon (64 x 64)"), std::string::npos) << seen.substr(0, 400);
}

} // namespace
} // namespace tw::e2e
