// A windowed run needs a display. Without one, SDL used to fall back to its offscreen driver
// and the game ran unseen for ever; now it stops at once with status 1 and one line that
// says why, while a headless run needs no display at all. (WindowedRun, in tests/e2e, opens
// the window on a virtual X display.)

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>

#include "GameRun.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

class NoDisplay : public GameRun {
protected:
    // `command` run with the display variables removed, then `set`.
    static e2e::BinaryResult RunWithout(const std::vector<std::string>& set, const std::vector<std::string>& command) {
        std::vector<std::string> argv{"env",         "-u", "DISPLAY",        "-u", "WAYLAND_DISPLAY", "-u",
                                      "WAYLAND_SOCKET", "-u", "SDL_VIDEODRIVER", "-u", "XDG_RUNTIME_DIR"};
        argv.insert(argv.end(), set.begin(), set.end());
        argv.insert(argv.end(), command.begin(), command.end());
        return e2e::RunProgram(argv, {"ASAN_OPTIONS=detect_leaks=0"}, 30.0);
    }
    // The lines of `output` that are not the developer log's.
    static std::vector<std::string> PlayerLines(const std::string& output) {
        std::vector<std::string> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '[') lines.push_back(line);
        return lines;
    }
};

TEST_F(NoDisplay, AWindowedRunStopsAtOnceWithOneLine) {
    // A runtime folder with no compositor's socket in it: no desktop's display is found, even
    // when the test itself runs on one. Short, under /tmp, wherever the checkout is: the
    // socket's path in it must fit a socket address.
    const ShortTempFolder shortFolder;
    const fs::path runtime = shortFolder.Path() / "runtime";
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    // One in which no socket's path fits (more than 107 bytes): the Wayland library is not
    // asked, so the player sees no complaint of its about the length.
    const fs::path deepRuntime = shortFolder.Path() / std::string(110, 'r');
    fs::create_directories(deepRuntime);
    ::chmod(deepRuntime.c_str(), 0700);
    // An X display number nothing listens on.
    int free = 4000;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(free)))
        ++free;
    const std::string noX = ":" + std::to_string(free);
    const std::string noWayland = (runtime / "wayland-gone").string();

    struct Case {
        std::vector<std::string> set;
        std::string why;
    };
    const std::vector<Case> cases = {
        {{}, "DISPLAY and WAYLAND_DISPLAY are not set"},
        {{"XDG_RUNTIME_DIR=" + runtime.string()}, "DISPLAY and WAYLAND_DISPLAY are not set"},
        {{"SDL_VIDEODRIVER="}, "DISPLAY and WAYLAND_DISPLAY are not set"},
        {{"DISPLAY=" + noX}, "DISPLAY=" + noX + ": no answer"},
        {{"WAYLAND_DISPLAY=" + noWayland, "XDG_RUNTIME_DIR=" + runtime.string()},
         "WAYLAND_DISPLAY=" + noWayland + ": no answer"},
        {{"DISPLAY=" + noX, "WAYLAND_DISPLAY=wayland-gone", "XDG_RUNTIME_DIR=" + runtime.string()},
         "DISPLAY=" + noX + ", WAYLAND_DISPLAY=wayland-gone: no answer"},
        {{"XDG_RUNTIME_DIR=" + deepRuntime.string()}, "DISPLAY and WAYLAND_DISPLAY are not set"},
        {{"WAYLAND_DISPLAY=wayland-gone", "XDG_RUNTIME_DIR=" + deepRuntime.string()},
         "WAYLAND_DISPLAY=wayland-gone: no answer"},
        {{"WAYLAND_DISPLAY=" + (deepRuntime / "wayland-gone").string()},
         "WAYLAND_DISPLAY=" + (deepRuntime / "wayland-gone").string() + ": no answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // No --quit-after: a window that opened would run until the timeout.
        const e2e::BinaryResult run = RunWithout(c.set, {TWINSAY_BINARY, "--data-dir", Data().string()});
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(PlayerLines(run.output),
                  std::vector<std::string>{"twinsay: no display to open a window on (" + c.why +
                                           "); run with --headless to play without a window"})
            << run.output;
        EXPECT_EQ(run.output.find("User Preferences"), std::string::npos) << "it went on: " << run.output;

        // Headless needs none.
        const e2e::BinaryResult ok =
            RunWithout(c.set, {TWINSAY_BINARY, "--headless", "--data-dir", Data().string(), "--quit-after", "0"});
        EXPECT_EQ(ok.status, 0) << ok.output;
        if (HasFailure()) return;
    }
}

// A driver that shows nothing is still taken when SDL_VIDEODRIVER names it: that is how the
// window is run on a machine without a display on purpose.
TEST_F(NoDisplay, ADriverNamedInSdlVideoDriverIsTaken) {
    const e2e::BinaryResult run = RunWithout(
        {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"},
        {TWINSAY_BINARY, "--data-dir", Data().string(), "--region", "US", "--quit-after", "0.2"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Window 450x975"), std::string::npos) << run.output;
}

} // namespace
} // namespace tw::test
