// A windowed run needs a display. Without one, SDL used to fall back to its offscreen driver
// and the game ran unseen for ever; now it stops at once with status 1 and one line that
// says why, while a headless run needs no display at all. (WindowedRun, in tests/e2e, opens
// the window on a virtual X display.)

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// A display that accepts the connection and never answers: a stopped X server, or a socket
// that takes the connection and reads nothing. SDL used to wait on it for ever, silent, with
// the data folder locked and the first SIGTERM or SIGINT unheeded. Now the game waits a few
// seconds for the answer, says which display does not answer and ends with status 1, and a
// stop asked for meanwhile ends it at once, as a stop does at any other time.
class SilentDisplay : public NoDisplay {
protected:
    void TearDown() override {
        for (const auto& [fd, path] : sockets) {
            ::close(fd);
            fs::remove(path);
        }
        for (const fs::path& lock : locks)
            fs::remove(lock);
        for (const fs::path& runtime : runtimes)
            fs::remove_all(runtime);
        NoDisplay::TearDown();
    }
    // A socket at `path` that takes connections (the kernel's backlog does) and never reads.
    void Listen(const fs::path& path) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(path.string().size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, path.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
        ASSERT_EQ(::listen(fd, 16), 0);
        sockets.emplace_back(fd, path);
    }
    // An X display number of this test's own, claimed as X servers claim one: its lock file
    // made exclusively, holding this process's id, so that no X server (nor another test)
    // takes it meanwhile.
    int ClaimXDisplay() {
        for (int n = 5000 + static_cast<int>(::getpid() % 1000);; ++n) {
            const fs::path lock = "/tmp/.X" + std::to_string(n) + "-lock";
            const int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
            if (fd < 0) continue;
            char pid[16];
            const int length = std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(::getpid()));
            (void)!::write(fd, pid, static_cast<std::size_t>(length));
            ::close(fd);
            locks.push_back(lock);
            fs::remove("/tmp/.X11-unix/X" + std::to_string(n)); // a socket a killed server left
            return n;
        }
    }
    // A silent display of each kind: the variables that name it, and how the game names it.
    struct Silent {
        const char* what;
        std::vector<std::string> set;
        std::string named;
    };
    std::vector<Silent> SilentDisplays() {
        // In /tmp: a socket's path has room for 107 bytes only, less than a build folder may take.
        char name[] = "/tmp/twinsay-runtime-XXXXXX";
        EXPECT_NE(::mkdtemp(name), nullptr);
        const fs::path runtime = name;
        runtimes.push_back(runtime);
        fs::create_directories("/tmp/.X11-unix");
        const std::string x = std::to_string(ClaimXDisplay());
        Listen("/tmp/.X11-unix/X" + x);
        Listen(runtime / "wayland-silent");
        return {
            {"an X socket that never answers", {"DISPLAY=:" + x}, "the display :" + x},
            {"a Wayland socket that never answers",
             {"WAYLAND_DISPLAY=wayland-silent", "XDG_RUNTIME_DIR=" + runtime.string()},
             "the Wayland display wayland-silent"},
        };
    }
    std::vector<std::string> Windowed() const { return {TWINSAY_BINARY, "--data-dir", Data().string(), "--region", "US"}; }

    std::vector<std::pair<int, fs::path>> sockets;
    std::vector<fs::path> locks;
    std::vector<fs::path> runtimes;
};

TEST_F(SilentDisplay, IsToldInOneLineAndTheFolderIsLeftFree) {
    for (const Silent& s : SilentDisplays()) {
        SCOPED_TRACE(s.what);
        const e2e::BinaryResult run = RunWithout(s.set, Windowed());
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(PlayerLines(run.output),
                  std::vector<std::string>{"twinsay: " + s.named +
                                           " does not answer; run with --headless to play without a window"})
            << run.output;
        // The folder is free at once: another copy plays on it.
        const e2e::BinaryResult next = RunWithout({}, {TWINSAY_BINARY, "--headless", "--region", "US", "--data-dir",
                                                       Data().string(), "--quit-after", "0"});
        EXPECT_EQ(next.status, 0) << next.output;
        if (HasFailure()) return;
    }
}

TEST_F(SilentDisplay, AStopSignalEndsTheStartAtOnce) {
    const std::vector<Silent> displays = SilentDisplays();
    for (const auto& [signal, name] :
         std::vector<std::pair<int, std::string>>{{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}})
        for (const Silent& s : displays) {
            SCOPED_TRACE(name + ", " + s.what);
            std::vector<std::string> argv{"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER"};
            argv.insert(argv.end(), s.set.begin(), s.set.end());
            const std::vector<std::string> game = Windowed();
            argv.insert(argv.end(), game.begin(), game.end());
            Spawned run(argv);
            // The last line before SDL starts its video.
            ASSERT_TRUE(run.WaitForOutput("locked for this run", 30.0)) << run.output;
            ::usleep(200 * 1000);
            run.Signal(signal);
            EXPECT_EQ(run.Wait(30.0), 0) << run.output;
            EXPECT_NE(run.output.find("[App] Stopped by " + name + " while the window opened"), std::string::npos)
                << run.output;
            EXPECT_EQ(run.output.find("does not answer"), std::string::npos) << "it waited for the time limit";
            if (HasFailure()) return;
        }
}

// A stopped X server (SIGSTOP) and one that refuses the game's authorisation, on a real X
// server: the refusal is told as such, with the server's reason, not as a display that does
// not answer.
TEST_F(SilentDisplay, AStoppedOrRefusingXServerIsToldAsSuch) {
    // The server takes every cookie of its file, whatever display the entry names; the game
    // looks for the one of its display.
    const std::string cookie = "0123456789abcdef0123456789abcdef";
    const fs::path serverAuthority = folder / "server-Xauthority";
    const e2e::BinaryResult made =
        e2e::RunProgram({"xauth", "-f", serverAuthority.string(), "add", ":0", ".", cookie});
    if (made.status != 0) GTEST_SKIP() << "xauth is not usable here: " << made.output;
    // The server chooses a free display itself and writes its number on its output.
    Spawned server({"Xvfb", "-displayfd", "1", "-auth", serverAuthority.string(), "-nolisten", "tcp"});
    if (!server.WaitForOutput("\n", 30.0)) GTEST_SKIP() << "Xvfb cannot start here: " << server.output;
    const int n = std::atoi(server.output.c_str());
    ASSERT_GE(n, 0) << server.output;
    const std::string display = ":" + std::to_string(n);
    const fs::path authority = folder / "Xauthority";
    ASSERT_EQ(e2e::RunProgram({"xauth", "-f", authority.string(), "add", display, ".", cookie}).status, 0);
    const fs::path noCookie = folder / "empty-Xauthority";
    WriteBytes(noCookie, "");

    const e2e::BinaryResult refused =
        RunWithout({"DISPLAY=" + display, "XAUTHORITY=" + noCookie.string()}, Windowed());
    EXPECT_EQ(refused.status, 1) << refused.output;
    const std::vector<std::string> lines = PlayerLines(refused.output);
    ASSERT_EQ(lines.size(), 1u) << refused.output;
    EXPECT_EQ(lines[0].rfind("twinsay: the display " + display + " refuses the game's authorisation (the X server says: ", 0), 0u)
        << lines[0];
    EXPECT_NE(lines[0].find("the X authority file is " + noCookie.string()), std::string::npos) << lines[0];

    // With the cookie it opens; stopped, it does not answer.
    const e2e::BinaryResult opened = RunWithout(
        {"DISPLAY=" + display, "XAUTHORITY=" + authority.string(), "SDL_AUDIODRIVER=dummy"},
        {TWINSAY_BINARY, "--data-dir", Data().string(), "--region", "US", "--quit-after", "0.2"});
    EXPECT_EQ(opened.status, 0) << opened.output;
    server.Signal(SIGSTOP);
    const e2e::BinaryResult stopped = RunWithout({"DISPLAY=" + display, "XAUTHORITY=" + authority.string()}, Windowed());
    server.Signal(SIGCONT);
    server.Signal(SIGTERM);
    server.Wait(30.0); // it removes its lock file and socket
    EXPECT_EQ(stopped.status, 1) << stopped.output;
    EXPECT_EQ(PlayerLines(stopped.output),
              std::vector<std::string>{"twinsay: the display " + display +
                                       " does not answer; run with --headless to play without a window"})
        << stopped.output;
}

} // namespace
} // namespace tw::test
