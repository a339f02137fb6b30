#include "backends/sdl/SdlWindowBackend.h"

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <SDL_image.h>
#include <sys/un.h>
#endif

#include <string>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include "backends/sdl/SdlDevice.h"
#include "backends/sdl/SdlRenderer.h"
#include "backends/sdl/SdlScreenshot.h"
#include "engine/system/Log.h"

#ifdef __EMSCRIPTEN__
#include "backends/web/WebPage.h"
#endif

namespace tw {

SdlWindowBackend::SdlWindowBackend() = default;

SdlWindowBackend::~SdlWindowBackend() {
    if (Sound::Current() == &sound) Sound::SetCurrent(nullptr);
    if (Haptics::Current() == &haptics) Haptics::SetCurrent(nullptr);
    if (TextInput::Current() == &textInput) TextInput::SetCurrent(nullptr);
    textInput.Stop();
    drawer.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

namespace {

#ifndef __EMSCRIPTEN__ // the browser's page is always there to draw on

// The desktop entry's name without .desktop, which its StartupWMClass repeats.
constexpr const char* WINDOW_CLASS = TWINSAY_APP_ID;

// SDL's drivers that show nothing to anyone: taken only when SDL_VIDEODRIVER names them.
bool ShowsNothing(const char* driver) {
    return SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0 ||
           SDL_strcasecmp(driver, "evdev") == 0;
}

bool Set(const char* variable) {
    const char* value = SDL_getenv(variable);
    return value && *value;
}

// Whether the Wayland library can look for a compositor at all: it needs a socket handed
// over, or a socket path it can connect to: an absolute WAYLAND_DISPLAY, or WAYLAND_DISPLAY
// ("wayland-0" when unset) in XDG_RUNTIME_DIR. Asked without one, or with a path longer than
// a socket address holds (a deep runtime folder), it prints a complaint of its own on
// standard error before SDL moves on; the player then gets only the game's own line.
bool WaylandCanConnect() {
    if (Set("WAYLAND_SOCKET")) return true;
    const char* display = SDL_getenv("WAYLAND_DISPLAY");
    const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
    std::string socket;
    if (display && display[0] == '/')
        socket = display;
    else if (runtime && runtime[0] == '/')
        socket = std::string(runtime) + "/" + (display && *display ? display : "wayland-0");
    else
        return false;
    return socket.size() < sizeof(sockaddr_un::sun_path); // with its terminating null
}

// The drivers SDL may choose from when the player has not named one: those that show a
// window, in SDL's order. Left to itself, SDL falls back to its offscreen driver when there
// is no display, and the game runs unseen for ever.
std::string DriversThatShowAWindow() {
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (!driver || ShowsNothing(driver)) continue;
        if (SDL_strcasecmp(driver, "wayland") == 0 && !WaylandCanConnect()) continue;
        if (!list.empty()) list += ',';
        list += driver;
    }
    return list;
}

// The game's icon (packaging/icons, built in), for a desktop that takes it from the window
// rather than from the desktop entry.
void SetWindowIcon(SDL_Window* window) {
    static const unsigned char png[] = {
#include "WindowIcon.inc"
    };
    SDL_Surface* icon = IMG_Load_RW(SDL_RWFromConstMem(png, sizeof png), 1);
    if (!icon) {
        Log::Warning(std::string("[Window] No icon: ") + IMG_GetError());
        return;
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

std::string NoDisplay() {
    std::string why;
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
        why = "DISPLAY and WAYLAND_DISPLAY are not set";
    } else {
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            if (!Set(variable)) continue;
            if (!why.empty()) why += ", ";
            why += std::string(variable) + "=" + SDL_getenv(variable);
        }
        why += ": no answer";
    }
    return "no display to open a window on (" + why + "); run with --headless to play without a window";
}

constexpr const char* HEADLESS_HINT = "; run with --headless to play without a window";

bool Listed(const std::string& drivers, const char* driver) {
    std::size_t at = 0;
    while (at <= drivers.size()) {
        const std::size_t comma = std::min(drivers.find(',', at), drivers.size());
        if (SDL_strcasecmp(drivers.substr(at, comma - at).c_str(), driver) == 0) return true;
        at = comma + 1;
    }
    return false;
}

// The displays SDL is asked to open, for the messages: "the display :0", "the Wayland
// display wayland-0", both, or "the display" when neither variable is set.
std::string DisplaysNamed(const std::string& drivers, bool* several) {
    std::string named;
    *several = false;
    if (Set("DISPLAY") && Listed(drivers, "x11")) named = std::string("the display ") + SDL_getenv("DISPLAY");
    if (Set("WAYLAND_DISPLAY") && Listed(drivers, "wayland")) {
        *several = !named.empty();
        named += std::string(named.empty() ? "" : " and ") + "the Wayland display " + SDL_getenv("WAYLAND_DISPLAY");
    }
    return named.empty() ? std::string("the display") : named;
}

// Watches the opening of the window from a thread of its own: a display that accepts the
// connection and then never answers blocks SDL inside a read with no time limit, and a stop
// asked for meanwhile could never be acted on. Either ends the process from here, with one
// line on standard error (the descriptor it had when the watch began: SDL's start may have
// it redirected). The kernel lets go of the data folder's lock with the process.
class OpeningWatch {
public:
    OpeningWatch(const SdlWindowBackend::Options& options, std::string displays, bool several)
        : stopNow(options.stopNow), stopStatus(options.stopStatus), seconds(options.displayAnswerSeconds),
          silentLine("twinsay: " + displays + (several ? " do" : " does") + " not answer" + HEADLESS_HINT + "\n") {
        out = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        thread = std::thread([this] { Watch(); });
    }
    ~OpeningWatch() {
        {
            const std::lock_guard<std::mutex> hold(mutex);
            over = true;
        }
        woken.notify_one();
        thread.join();
        if (out >= 0) (void)::close(out);
    }
    OpeningWatch(const OpeningWatch&) = delete;
    OpeningWatch& operator=(const OpeningWatch&) = delete;

    // The display has answered all it had to: no time limit from now on.
    void DisplayAnswered() {
        const std::lock_guard<std::mutex> hold(mutex);
        displayDone = true;
    }

private:
    using Clock = std::chrono::steady_clock;

    void Watch() {
        std::unique_lock<std::mutex> hold(mutex);
        while (!over) {
            woken.wait_for(hold, std::chrono::milliseconds(20));
            if (over) return;
            if (stopNow) {
                if (const std::string line = stopNow(); !line.empty()) End(line + "\n", stopStatus);
            }
            if (!displayDone && Clock::now() >= deadline) End(silentLine, 1);
        }
    }
    [[noreturn]] void End(const std::string& line, int status) const {
        const int fd = out >= 0 ? out : STDERR_FILENO;
        std::size_t done = 0;
        while (done < line.size()) {
            const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(status);
    }

    const std::function<std::string()> stopNow;
    const int stopStatus;
    const double seconds;
    const std::string silentLine;
    int out = -1;
    Clock::time_point deadline;
    std::mutex mutex;
    std::condition_variable woken;
    bool over = false, displayDone = false;
    std::thread thread;
};

// What the process writes on standard error while SDL starts its video, kept in a file in
// memory: the X library writes there the reason an X server gives for refusing a connection
// (its authorisation, most often), and that reason belongs in the game's own message.
class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        file = ::memfd_create("twinsay-sdl-stderr", MFD_CLOEXEC);
        if (file < 0) return;
        saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (saved < 0 || ::dup2(file, STDERR_FILENO) < 0) {
            if (saved >= 0) (void)::close(saved);
            (void)::close(file);
            file = saved = -1;
        }
    }
    ~StderrCapture() { (void)Finish(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Puts standard error back and returns what was written meanwhile.
    std::string Finish() {
        if (file < 0) return {};
        std::fflush(stderr);
        (void)::dup2(saved, STDERR_FILENO);
        (void)::close(saved);
        std::string text;
        char buffer[4096];
        ssize_t n;
        off_t at = 0;
        while (text.size() < 65536 && (n = ::pread(file, buffer, sizeof buffer, at)) > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
            at += n;
        }
        (void)::close(file);
        file = saved = -1;
        return text;
    }

private:
    int file = -1;
    int saved = -1;
};

// The message for an X server that refused the connection, from what the X library wrote
// (the server's reason); "" when it wrote nothing.
std::string RefusedBy(const std::string& written) {
    if (!Set("DISPLAY")) return {};
    std::string reason;
    for (char c : written) {
        if (c == '\n' && !reason.empty()) break;
        if (static_cast<unsigned char>(c) >= 0x20 && reason.size() < 200) reason += c;
    }
    while (!reason.empty() && reason.back() == ' ')
        reason.pop_back();
    if (reason.empty()) return {};
    std::string lower = reason;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string display = SDL_getenv("DISPLAY");
    if (lower.find("authori") != std::string::npos || lower.find("cookie") != std::string::npos) {
        const char* authority = SDL_getenv("XAUTHORITY");
        return "the display " + display + " refuses the game's authorisation (the X server says: " + reason +
               "); the X authority file is " +
               (authority && *authority ? std::string(authority) : std::string("~/.Xauthority")) + HEADLESS_HINT;
    }
    return "the display " + display + " refuses the connection (the X server says: " + reason + ")" + HEADLESS_HINT;
}

#endif

} // namespace

bool SdlWindowBackend::Open(const Options& options, std::string& error) {
    // One pointer: touches do not also arrive as mouse events and the mouse does not arrive
    // as touches; the event loop below follows a single finger.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait");
#ifndef __EMSCRIPTEN__
    // The window's class (X11) and application id (Wayland) are the desktop entry's name, so
    // that docks and task bars group the window under the entry and show its icon. SDL reads
    // them from the environment (else it takes the executable's name); a player's own wins.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", WINDOW_CLASS, 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", WINDOW_CLASS, 0);
    const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool chosen = named && *named; // SDL_VIDEODRIVER: the player's choice, whatever it shows
    const std::string drivers = chosen ? std::string(named) : DriversThatShowAWindow();
    if (!chosen) {
        if (drivers.empty()) {
            error = NoDisplay();
            return false;
        }
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
    }
    bool several = false;
    const std::string displays = DisplaysNamed(drivers, &several);
    OpeningWatch watch(options, displays, several);
    StderrCapture capture;
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    const std::string written = capture.Finish();
    if (!chosen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!started) {
        error = RefusedBy(written);
        if (error.empty()) error = chosen ? std::string("cannot start SDL video: ") + SDL_GetError() : NoDisplay();
        return false;
    }
    if (!written.empty()) (void)!::write(STDERR_FILENO, written.data(), written.size());
#else
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
    }
#endif
    sdlStarted = true;
    // SDL marks the end of each poll with an event of its own, stamped with the time: a call
    // out to the browser's clock every frame for an event the game never reads.
    SDL_EventState(SDL_POLLSENTINEL, SDL_IGNORE);
    Uint32 windowFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#ifdef __EMSCRIPTEN__
    // The window is made as the OpenGL ES 2 renderer wants it (WebGL 1, no depth buffer: the
    // renderer draws in order), so that the renderer does not make it a second time with its
    // canvas and context; the page's WebGL check took that context with the same attributes.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    windowFlags |= SDL_WINDOW_OPENGL;
#endif
    window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              options.width, options.height, windowFlags);
    if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window, 120, 200);
#ifndef __EMSCRIPTEN__
    SetWindowIcon(window);
#endif
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) {
        Log::Warning(std::string("No accelerated renderer (") + SDL_GetError() + "), drawing in software");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        return false;
    }
#ifndef __EMSCRIPTEN__
    watch.DisplayAnswered(); // the fonts and the sound do not wait on the display
#endif
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.name) rendererName = info.name;
    SDL_RenderSetVSync(renderer, 0);
    if (!fonts.LoadFolder(options.fontsFolder, error)) return false;
    drawer = std::make_unique<SdlRenderer>(renderer, fonts);
    SDL_DisableScreenSaver();
    const Vec2 size = ScreenSize();
    Log::Info("Window " + std::to_string(options.width) + "x" + std::to_string(options.height) +
              ", drawing " + std::to_string(static_cast<int>(size.x)) + "x" +
              std::to_string(static_cast<int>(size.y)) + " pixels with " + rendererName);
    OpenSoundAndHaptics(options.soundsFolder);
    textInput.Attach(window);
    TextInput::SetCurrent(&textInput);
#ifdef __EMSCRIPTEN__
    web::WatchVisibility(); // after the renderer: SDL drops the page's handlers when it takes the canvas
#endif
    return true;
}

void SdlWindowBackend::OpenSoundAndHaptics(const std::string& soundsFolder) {
    std::string why = "no sounds folder given";
    if (!soundsFolder.empty() && sound.Open(soundsFolder, why))
        Sound::SetCurrent(&sound);
    else
        Log::Info("[Sound] The game runs silent: " + why);
    if (haptics.Open()) Haptics::SetCurrent(&haptics);
}

Vec2 SdlWindowBackend::ScreenSize() const {
    int w = 0, h = 0;
    if (renderer) SDL_GetRendererOutputSize(renderer, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 SdlWindowBackend::ToPixels(float windowX, float windowY) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    const Vec2 size = ScreenSize();
    const float sx = ww > 0 ? size.x / static_cast<float>(ww) : 1.f;
    const float sy = wh > 0 ? size.y / static_cast<float>(wh) : 1.f;
    return {windowX * sx, windowY * sy};
}

void SdlWindowBackend::PollEvents(std::vector<BackendEvent>& out) {
    SDL_Event e;
    auto pause = [&](bool paused) {
        if (device) device->SetPaused(paused);
        out.push_back({paused ? BackendEvent::Kind::Pause : BackendEvent::Kind::Resume, {}, {}});
        if (!paused) pacer.Reset();
    };
#ifdef __EMSCRIPTEN__
    // A browser tab that is hidden (another tab, the home screen, a locked phone) is the
    // game in the background. The page's own visibilitychange says so, not SDL's window
    // events: SDL also hides and shows the window when its renderer takes the canvas. A
    // hidden tab runs no frames, so its hiding and its return arrive here together.
    for (const bool hidden : web::TakeVisibilityChanges())
        if (hidden != (device && device->Paused())) pause(hidden);
#endif
    textInput.Poll();
    while (SDL_PollEvent(&e)) {
        if (textInput.Handle(e)) continue; // typing into a field, not keys for the game
        switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            out.push_back({BackendEvent::Kind::Quit, {}, {}});
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            pause(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            pause(false);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                pause(true);
            else if (e.window.event == SDL_WINDOWEVENT_RESTORED)
                pause(false);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                activeFinger >= 0)
                break;
            pointerDown = true;
            out.push_back({BackendEvent::Kind::PointerDown,
                           ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                           {}});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || activeFinger >= 0) break;
            out.push_back({BackendEvent::Kind::PointerMove,
                           ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
                           {}});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !pointerDown)
                break;
            pointerDown = false;
            out.push_back({BackendEvent::Kind::PointerUp,
                           ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                           {}});
            break;
        case SDL_FINGERDOWN:
            if (activeFinger >= 0 || pointerDown) break; // one touch at a time
            activeFinger = static_cast<long long>(e.tfinger.fingerId);
            out.push_back({BackendEvent::Kind::PointerDown,
                           {e.tfinger.x * ScreenSize().x, e.tfinger.y * ScreenSize().y},
                           {}});
            break;
        case SDL_FINGERMOTION:
            if (static_cast<long long>(e.tfinger.fingerId) != activeFinger) break;
            out.push_back({BackendEvent::Kind::PointerMove,
                           {e.tfinger.x * ScreenSize().x, e.tfinger.y * ScreenSize().y},
                           {}});
            break;
        case SDL_FINGERUP:
            if (static_cast<long long>(e.tfinger.fingerId) != activeFinger) break;
            activeFinger = -1;
            out.push_back({BackendEvent::Kind::PointerUp,
                           {e.tfinger.x * ScreenSize().x, e.tfinger.y * ScreenSize().y},
                           {}});
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            if (const char* name = SDL_GetKeyName(e.key.keysym.sym); name && *name)
                out.push_back({BackendEvent::Kind::KeyDown, {}, name});
            break;
        default:
            break;
        }
    }
}

void SdlWindowBackend::Present(const DrawList& list, Color clearColor) {
    if (!drawer) return;
    drawer->Render(list, clearColor);
    SDL_RenderPresent(renderer);
}

bool SdlWindowBackend::SaveScreenshot(const std::string& path, const DrawList& list, Color clearColor,
                                      std::string& error) {
    if (!drawer) {
        error = "no window";
        return false;
    }
    // Drawn afresh and read back before any present: the back buffer is undefined after one.
    drawer->Render(list, clearColor);
    const Vec2 size = ScreenSize();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(
        0, static_cast<int>(size.x), static_cast<int>(size.y), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        error = SDL_GetError();
        return false;
    }
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels,
                                   surface->pitch) == 0;
    if (!ok)
        error = std::string("cannot read the window's pixels: ") + SDL_GetError();
    else
        ok = SaveSurfaceImage(surface, path, error);
    SDL_FreeSurface(surface);
    return ok;
}

void SdlWindowBackend::ApplyDisplaySettings(const DisplaySettings& settings) {
    if (renderer && settings.vsync != vsync) {
        vsync = settings.vsync;
        SDL_RenderSetVSync(renderer, vsync ? 1 : 0);
    }
    if (settings.screenNeverSleeps) {
        if (SDL_IsScreenSaverEnabled()) SDL_DisableScreenSaver();
    } else if (!SDL_IsScreenSaverEnabled()) {
        SDL_EnableScreenSaver();
    }
    // With vertical sync on, presenting already waits for the display.
    pacer.SetTargetFrameRate(vsync ? 0 : settings.targetFrameRate);
}

void SdlWindowBackend::WaitForNextFrame() {
    pacer.Wait();
}

} // namespace tw
