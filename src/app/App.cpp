#include "app/App.h"

#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/SceneDump.h"
#include "backends/headless/HeadlessBackend.h"
#include "backends/sdl/SdlDevice.h"
#include "backends/sdl/SdlWindowBackend.h"
#include "core/GameSettings.h"
#include "core/Globals.h"
#include "core/ScreenshotTaker.h"
#include "core/UserPreferences.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/system/Files.h"
#include "engine/system/Log.h"
#include "engine/system/Random.h"
#include "engine/system/Resources.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/UIRegistration.h"
#include "engine/ui/UISystem.h"
#include "localisation/GameLanguage.h"
#include "round/DeckLink.h"
#include "round/OurQuestions.h"
#include "widgets/CanvasScalerMatchToAspectRatio.h"

namespace tw::app {

namespace {

constexpr double EPSILON = 1e-9;

// The installed assets as seen from the folder of the executable (set by the build from the
// install layout).
#ifndef TWINSAY_INSTALLED_ASSETS
#define TWINSAY_INSTALLED_ASSETS "../share/twinsay"
#endif

Key KeyFromBackendName(const std::string& name) {
    if (name == "AC Back") return Key::Back; // the phone's back button
    if (name == "Keypad Enter") return Key::Return;
    return ParseKey(name);
}

// The signal that asked the run to end (SIGTERM, SIGINT, SIGHUP), 0 while none has. Atomic: the
// watch over the window's opening reads it from a thread of its own (and a lock-free atomic
// is safe in a signal handler).
std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

const char* SignalName(int signal) {
    return signal == SIGINT ? "SIGINT" : signal == SIGHUP ? "SIGHUP" : "SIGTERM";
}

void OnStopSignal(int signal) {
    stopSignal = signal;
}

// For the length of a run: SIGTERM, SIGINT and SIGHUP (the terminal closed) end it after the
// current frame, with or without a window (SDL's own handlers only queue an event, which a
// headless run never reads); a second one ends the process at once. SIGPIPE is ignored, so that a log pipe whose
// reader has gone is a write error, not the end of the game.
class StopSignals {
public:
    StopSignals() {
        stopSignal = 0;
        struct sigaction stop {};
        stop.sa_handler = &OnStopSignal;
        sigemptyset(&stop.sa_mask);
        stop.sa_flags = SA_RESETHAND;
        sigaction(SIGTERM, &stop, &oldTerm);
        sigaction(SIGINT, &stop, &oldInt);
        sigaction(SIGHUP, &stop, &oldHup);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &oldPipe);
    }
    ~StopSignals() {
        sigaction(SIGTERM, &oldTerm, nullptr);
        sigaction(SIGINT, &oldInt, nullptr);
        sigaction(SIGHUP, &oldHup, nullptr);
        sigaction(SIGPIPE, &oldPipe, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction oldTerm {}, oldInt {}, oldHup {}, oldPipe {};
};

namespace fs = std::filesystem;

// Where writing to `path` would write: made absolute, with its symbolic links followed as far
// as they lead (to a file that does not exist yet too) and those of its folders resolved.
fs::path WhereItLeads(fs::path path) {
    std::error_code ec;
    path = fs::absolute(path, ec);
    for (int hop = 0; hop < 40 && fs::is_symlink(fs::symlink_status(path, ec)); ++hop) {
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    fs::path resolved = fs::weakly_canonical(path, ec);
    return ec ? path.lexically_normal() : resolved;
}

// Whether two paths name one file that exists (hard links included).
bool SameInode(const fs::path& a, const fs::path& b) {
    struct stat x {
    }, y{};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

// Why the game may not write its log, a dump or a screenshot to `log`, or "" when it may: the
// player data file, the files the game keeps beside it (temporaries, copies kept aside) and
// the data folder's lock file belong to the game, under any name that leads to them.
std::string GameFileClash(const std::string& log, const std::string& folder) {
    if (folder.empty()) return {};
    const fs::path target = WhereItLeads(log);
    const fs::path dataFolder = WhereItLeads(folder);
    const fs::path lock = dataFolder / App::DATA_LOCK_NAME;
    if (target == lock || SameInode(target, lock)) return log + " is the data folder's lock file";
    const bool inDataFolder =
        target.parent_path() == dataFolder || SameInode(target.parent_path(), dataFolder);
    // The record first: its messages are the ones players know.
    const std::string_view files[] = {UserPreferences::FILE_NAME, GameSettings::FILE_NAME,
                                      OurQuestions::FILE_NAME};
    for (const std::string_view name : files) {
        const fs::path data = dataFolder / std::string(name);
        const bool record = name == UserPreferences::FILE_NAME;
        if (target == data || SameInode(target, data))
            return log + (record ? " is the game's player data file" : " is one of the game's own files");
        if (inDataFolder && target.filename().string().rfind(data.filename().string(), 0) == 0)
            return log +
                   (record ? " is one of the game's player data files" : " is one of the game's own files");
    }
    return {};
}

} // namespace

App::App(CommandLineOptions o, GameHooks h) : options(std::move(o)), hooks(std::move(h)) {
    settings.developerTools = options.dev;
    settings.headless = options.headless;
}

App::~App() {
    Stop();
}

namespace {

// An assets folder holds the templates or the string tables (one that lacks some of its files
// is a broken one, which the start reports file by file); the fonts may come from the system
// (FontsFolder).
bool IsAssetsFolder(const fs::path& folder) {
    std::error_code ec;
    return fs::is_directory(folder / "templates", ec) || fs::is_directory(folder / "Languages", ec);
}

#ifdef TWINSAY_SYSTEM_FONTS
bool HoldsTheFont(const fs::path& folder) {
    std::error_code ec;
    return fs::is_regular_file(folder / "Quicksand-Regular.ttf", ec);
}
#endif

} // namespace

std::string App::AssetsRoot(std::string& error) {
    if (const char* env = std::getenv("TWINSAY_ASSETS"); env && *env) {
        if (IsAssetsFolder(env)) return env;
        error = std::string("TWINSAY_ASSETS=") + env +
                " names no assets folder (one with templates/ or Languages/ in it); unset it to play with "
                "the installed assets";
        return {};
    }
#ifdef __EMSCRIPTEN__
    return TWINSAY_SOURCE_ASSETS; // where the page preloads them
#else
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path bin = exe.parent_path();
        // Installed (bin/ or games/ beside share/twinsay, wherever the prefix is) first, then a
        // folder carried next to the executable (in a build folder, the link to the source
        // tree's that the build makes), then a build folder inside the source tree.
        for (const fs::path& candidate : {(bin / TWINSAY_INSTALLED_ASSETS).lexically_normal(),
                                          (bin / "../share/twinsay").lexically_normal(), bin / "assets",
                                          bin.parent_path() / "assets"})
            if (IsAssetsFolder(candidate)) return candidate.string();
        error = "no assets folder found from " + bin.string() + " (share/twinsay or assets); set TWINSAY_ASSETS to one";
    } else {
        error = "cannot find where the game is installed (/proc/self/exe: " + ec.message() + "); set TWINSAY_ASSETS";
    }
    return {};
#endif
}

std::string App::FontsFolder(const std::string& assets) {
    const fs::path own = fs::path(assets) / "fonts";
#ifdef TWINSAY_SYSTEM_FONTS
    if (!HoldsTheFont(own) && HoldsTheFont(TWINSAY_SYSTEM_FONTS)) return TWINSAY_SYSTEM_FONTS;
#endif
    return own.string();
}

Vec2 App::ScreenSize() const {
    return backend ? backend->ScreenSize() : Vec2{};
}

bool App::Start(std::string& error) {
    const std::string assets = AssetsRoot(error);
    if (assets.empty()) return false;
    Resources::SetRoot(assets);
    const std::string fonts = FontsFolder(assets);
    Log::Info("[App] Assets from " + assets + (fonts == assets + "/fonts" ? "" : ", fonts from " + fonts));

    if (!device) MakeDevice();
    // Before anything is opened or read: a second copy on the same folder stops here.
    if (!LockDataFolder(error)) return false;
    // Every label comes from the string tables: a missing or damaged one stops the start here,
    // as a broken template does, instead of a game of blank buttons.
    if (error = CheckGameStringTables(); !error.empty()) return false;

    if (options.headless) {
        auto h = std::make_unique<HeadlessBackend>();
        HeadlessBackend::Options ho;
        ho.width = options.width.value_or(HeadlessBackend::DEFAULT_WIDTH);
        ho.height = options.height.value_or(HeadlessBackend::DEFAULT_HEIGHT);
        ho.fontsFolder = fonts;
        if (!h->Open(ho, error)) return false;
        headless = h.get();
        backend = std::move(h);
    } else {
        auto w = std::make_unique<SdlWindowBackend>();
        SdlWindowBackend::Options wo;
        if (options.width) wo.width = *options.width;
        if (options.height) wo.height = *options.height;
        wo.fontsFolder = fonts;
        wo.soundsFolder = assets + "/sounds";
        // A stop asked for while the window opens ends the run there and then: SDL may be
        // blocked on a display that does not answer. Nothing is saved yet to lose.
        wo.stopNow = [] {
            const int signal = stopSignal.load();
            return signal == 0 ? std::string()
                               : std::string("[info] [App] Stopped by ") + SignalName(signal) +
                                     " while the window opened";
        };
        wo.stopStatus = 0;
        if (!w->Open(wo, error)) return false;
        w->SetDevice(device.get());
        window = w.get();
        backend = std::move(w);
    }
    SetActiveFontMetrics(&backend->Fonts());
    Device::SetCurrent(device.get());

    if (options.seed) {
        Random::Seed(*options.seed);
        Globals::seedOverride = options.seed;
    }
    ScreenshotTaker::captureScreen = [this](const std::string& path) {
        std::string why;
        if (SaveScreenshot(path, why))
            Log::Info("[Screenshot] Saved " + path);
        else
            Log::Error("[Screenshot] " + why);
    };

    engine = std::make_unique<Engine>();
    input = std::make_unique<Input>();
    Input::SetCurrent(input.get());
    ui = std::make_unique<UISystem>(*engine, backend->ScreenSize());
    events = std::make_unique<EventSystem>(*engine, *input, ui.get());
    // Canvases choose between fitting the width or the height from the real screen's shape.
    CanvasScalerMatchToAspectRatio::screenSize = [this] { return ui->ScreenSize(); };
    engine->SetLatePhase([this] { LatePhase(); });
    started = true;

    RegisterUIComponents();
    if (hooks.registerComponents) hooks.registerComponents();
    // Every template the game can create is checked before the first is: a broken one stops
    // the start here (status 1) with its file named, instead of a blank screen later. Or over
    // the first frames, where the first frame must come soon.
    if (!checkTemplatesLater)
        if (error = CheckGameTemplates(); !error.empty()) return false;
    engine->RegisterScene(SCENE_NAME, [this](Engine& e) {
        if (hooks.buildScene) hooks.buildScene(e, settings);
    });
    engine->LoadSceneNow(SCENE_NAME);
    return true;
}

void App::MakeDevice() {
    SdlDevice::Options deviceOptions;
    deviceOptions.dataDir = options.dataDir;
    deviceOptions.language = options.language;
    deviceOptions.region = options.region;
    deviceOptions.openBrowser = !options.headless;
    for (const SystemLanguage language : GameLanguage::availableLanguages)
        deviceOptions.spokenLanguages.emplace_back(ToString(language));
    device = std::make_unique<SdlDevice>(deviceOptions);
}

bool App::LockDataFolder(std::string& error) {
    const std::string folder = device->PersistentDataPath();
    if (folder.empty()) return true; // nothing is written: nothing to guard
    dataLock = std::make_unique<files::FolderLock>();
    std::string why;
    switch (dataLock->Acquire(folder, DATA_LOCK_NAME, why)) {
    case files::FolderLock::Outcome::Held:
        Log::Info("[App] Player data in " + folder + ", locked for this run");
        return true;
    case files::FolderLock::Outcome::Busy:
        dataLock.reset();
        error = "the game is already running with the data folder " + folder +
                "; close that copy first, or give this one its own --data-dir";
        return false;
    case files::FolderLock::Outcome::Unavailable:
        dataLock.reset();
        Log::Warning("[App] " + why + "; the player data is not guarded against a second copy of the game");
        return true;
    }
    return true;
}

void App::Stop() {
    if (!started) {
        dataLock.reset(); // a start that failed lets go too
        return;
    }
    started = false;
    // The event system and the phase hooks go before the engine; the engine's objects are
    // destroyed (OnDestroy runs) while the device, input and fonts still exist.
    events.reset();
    engine->SetLatePhase(nullptr);
    engine.reset();
    ui.reset();
    if (Input::Current() == input.get()) Input::SetCurrent(nullptr);
    input.reset();
    ScreenshotTaker::captureScreen = nullptr;
    CanvasScalerMatchToAspectRatio::screenSize = nullptr;
    Globals::seedOverride.reset();
    if (Device::Current() == device.get()) Device::SetCurrent(nullptr);
    SetActiveFontMetrics(nullptr);
    backend.reset();
    window = nullptr;
    headless = nullptr;
    device.reset();
    dataLock.reset(); // after the last save
}

void App::LatePhase() {
    ui->SetScreenSize(backend->ScreenSize());
    if (window) {
        window->Present(ui->BuildDrawList(), BACKGROUND);
    } else {
        ui->Layout();
        if (!firstDrawDone && headless) {
            headless->Draw(ui->BuildDrawList(), BACKGROUND);
            firstDrawDone = true;
        }
    }
}

bool App::PumpEvents() {
    pending.clear();
    backend->PollEvents(pending);
    for (const BackendEvent& e : pending) {
        switch (e.kind) {
        case BackendEvent::Kind::PointerDown:
            input->QueuePointerDown(e.position);
            break;
        case BackendEvent::Kind::PointerMove:
            input->QueuePointerMove(e.position);
            break;
        case BackendEvent::Kind::PointerUp:
            input->QueuePointerUp(e.position);
            break;
        case BackendEvent::Kind::KeyDown:
            if (Key k = KeyFromBackendName(e.key); k != Key::Unknown) input->QueueKeyDown(k);
            break;
        case BackendEvent::Kind::Quit:
            quit = true;
            break;
        case BackendEvent::Kind::Pause:
            break; // the backend told the device already
        case BackendEvent::Kind::Resume:
            // The time in the background is not the game's: a browser runs no frames in a
            // hidden tab, so its hiding and its return can arrive in one poll.
            lastFrame.reset();
            break;
        }
    }
    return !quit;
}

bool App::ShouldStop() const {
    if (quit || stopSignal != 0 || !failure.empty() || device->QuitRequested()) return true;
    return options.quitAfter && engine->Time() + EPSILON >= *options.quitAfter && engine->FrameCount() > 0;
}

void App::RegisterTheRestLater() {
    // At the start of the frame after the first, before its touches: a tap there may open any
    // screen, so every class of the game is registered by then (the hooks may have registered
    // only the first screen's).
    if (!checkTemplatesLater || laterCheck || engine->FrameCount() < 1) return;
    RegisterGameComponents();
    laterCheck = std::make_unique<TemplateChecker>(GameTemplatesCreatedByName());
}

void App::CheckTemplatesLater() {
    // A template a frame from the third: the first is drawn as soon as it can be, the
    // second registers the rest.
    if (!laterCheck || engine->FrameCount() < 3) return;
    laterCheck->CheckNext();
    if (!laterCheck->Broken().empty())
        failure = BrokenTemplatesMessage(laterCheck->Broken()); // ShouldStop() ends the game
    else if (laterCheck->Done())
        Log::Info("[Templates] " + std::to_string(laterCheck->Count()) + " templates checked");
    else
        return;
    laterCheck.reset();
    checkTemplatesLater = false;
}

bool App::Frame() {
    if (ShouldStop()) return false;
    RegisterTheRestLater();
    if (headless) {
        // In the background nothing runs, as with a minimised window: the frame is skipped,
        // so that a script's `wait` lets that time pass unseen by the game.
        if (device->Paused()) return true;
        engine->Frame(Engine::FRAME_60);
        CheckTemplatesLater();
        return !ShouldStop();
    }
    if (!PumpEvents()) return false;
    const auto now = std::chrono::steady_clock::now();
    if (device->Paused()) {
        // In the background nothing runs; time starts again from the return.
        lastFrame.reset();
#ifndef __EMSCRIPTEN__ // the browser paces its own frames, and a wait there would spin
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
#endif
        return true;
    }
    const double dt = lastFrame ? std::chrono::duration<double>(now - *lastFrame).count() : Engine::FRAME_60;
    lastFrame = now;
    engine->Frame(dt);
    CheckTemplatesLater();
    if (ShouldStop()) return false;
    backend->ApplyDisplaySettings(engine->Display());
    backend->WaitForNextFrame();
    return true;
}

bool App::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i)
        if (!Frame()) return false;
    return !ShouldStop();
}

bool App::RunFor(double seconds) {
    if (headless) return RunFrames(static_cast<int>(std::llround(seconds / Engine::FRAME_60)));
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
        if (!Frame()) return false;
    return !ShouldStop();
}

void App::SetPaused(bool paused) {
    device->SetPaused(paused);
}

std::string App::OutputClash(const std::string& path) const {
    return device ? GameFileClash(path, device->DataFolder()) : std::string();
}

bool App::SaveScreenshot(const std::string& path, std::string& error) {
    if (!backend || !ui) {
        error = "nothing to capture yet";
        return false;
    }
    ui->SetScreenSize(backend->ScreenSize());
    return backend->SaveScreenshot(path, ui->BuildDrawList(), BACKGROUND, error);
}

int App::RunDeckCommand() {
    std::string error;
    if (!LockDataFolder(error)) {
        std::fprintf(stderr, "twinsay: %s\n", error.c_str());
        return EXIT_STARTUP_FAILED;
    }
    Device::SetCurrent(device.get());
    int status = 0;
    {
        Engine deckEngine; // the deck's store is a scene service like the others
        OurQuestions* deck = OurQuestions::instance();
        if (!deck) {
            std::fprintf(stderr, "twinsay: the deck could not be read\n");
            status = EXIT_STARTUP_FAILED;
        } else if (!options.importDeck.empty()) {
            status = ImportDeck(*deck, options.importDeck);
        } else {
            status = ExportDeck(*deck, options.exportDeck);
        }
    }
    Device::SetCurrent(nullptr);
    return status;
}

// A link when it holds a deck's fragment (or is an address), a file otherwise.
int App::ImportDeck(OurQuestions& deck, const std::string& source) {
    const bool link = source.find("#deck=") != std::string::npos || source.starts_with("https://") ||
                      source.starts_with("http://");
    std::string text;
    if (link) {
        DeckLink::Decoded d = DeckLink::Decode(source);
        if (!d.text) {
            std::fprintf(stderr, "twinsay: --import-deck: %s; nothing was added\n", d.error.c_str());
            return EXIT_STARTUP_FAILED;
        }
        text = std::move(*d.text);
    } else {
        const files::ReadResult read = files::ReadWholeChecked(source, OurQuestions::MAX_FILE_BYTES);
        if (read.status != files::ReadResult::Status::Read) {
            const std::string why =
                read.status == files::ReadResult::Status::Missing    ? "there is no such file"
                : read.status == files::ReadResult::Status::TooLarge ? "it is far too large for a deck"
                                                                     : read.error;
            std::fprintf(stderr, "twinsay: --import-deck: cannot read %s: %s; nothing was added\n",
                         source.c_str(), why.c_str());
            return EXIT_STARTUP_FAILED;
        }
        text = read.content;
    }
    const OurQuestions::Merge merge = deck.MergeText(text);
    if (merge.refusedWhole()) {
        std::fprintf(stderr, "twinsay: --import-deck: %s; nothing was added\n",
                     OurQuestions::Describe(merge).c_str());
        return EXIT_STARTUP_FAILED;
    }
    if (merge.added > 0 && !deck.LastSaveError().empty()) {
        std::fprintf(stderr, "twinsay: --import-deck: the deck could not be saved (%s)\n",
                     deck.LastSaveError().c_str());
        return EXIT_STARTUP_FAILED;
    }
    std::printf("twinsay: %s; Our questions holds %zu\n", OurQuestions::Describe(merge).c_str(),
                deck.Count());
    return 0;
}

int App::ExportDeck(const OurQuestions& deck, const std::string& file) {
    if (const std::string clash = OutputClash(file); !clash.empty()) {
        std::fprintf(stderr, "twinsay: --export-deck: %s; name another file\n", clash.c_str());
        return EXIT_USAGE;
    }
    if (deck.Count() == 0) {
        std::fprintf(stderr,
                     "twinsay: --export-deck: Our questions holds no question yet; nothing was written\n");
        return EXIT_STARTUP_FAILED;
    }
    const files::WriteResult written = files::WriteWholeAtomic(file, deck.ToText());
    if (!written.ok) {
        std::fprintf(stderr, "twinsay: --export-deck: %s\n", written.error.c_str());
        return EXIT_STARTUP_FAILED;
    }
    std::printf("twinsay: wrote %zu questions to %s\n", deck.Count(), file.c_str());
    return 0;
}

int App::Run() {
    const StopSignals signals;
    std::optional<Script> script;
    if (!options.script.empty()) {
        // Read before anything starts, so that a bad script changes nothing.
        std::string why;
        script = LoadScript(options.script, why);
        if (!script) {
            std::fprintf(stderr, "twinsay: %s\n", why.c_str());
            return EXIT_USAGE;
        }
    }
    MakeDevice();
    if (!options.logFile.empty()) {
        // Checked before the file is opened: opening it would create it, and the game's own
        // files are never to be written to by the log.
        if (const std::string clash = GameFileClash(options.logFile, device->DataFolder()); !clash.empty()) {
            std::fprintf(stderr, "twinsay: --log: %s; name another file\n", clash.c_str());
            return EXIT_USAGE;
        }
        std::string why;
        if (!Log::OpenFile(options.logFile, why)) {
            std::fprintf(stderr, "twinsay: --log: cannot write %s: %s\n", options.logFile.c_str(),
                         why.c_str());
            return EXIT_USAGE;
        }
    }
    if (script) {
        // So are the files of the script's dumps and screenshots, before anything starts (and
        // again when each is written: a link may have been made meanwhile).
        for (const ScriptCommand& c : script->commands) {
            if (c.kind != ScriptCommand::Kind::Dump && c.kind != ScriptCommand::Kind::Shot) continue;
            if (const std::string clash = OutputClash(c.file); !clash.empty()) {
                std::fprintf(stderr, "twinsay: %s:%d: %s: %s; name another file\n", script->name.c_str(), c.line,
                             c.kind == ScriptCommand::Kind::Dump ? "dump" : "shot", clash.c_str());
                Log::CloseFile();
                return EXIT_USAGE;
            }
        }
    }
    if (!options.importDeck.empty() || !options.exportDeck.empty()) {
        const int deckStatus = RunDeckCommand();
        dataLock.reset();
        Log::CloseFile();
        return deckStatus;
    }
    std::string error;
    if (!Start(error)) {
        std::fprintf(stderr, "twinsay: %s\n", error.c_str());
        Stop();
        Log::CloseFile();
        return EXIT_STARTUP_FAILED;
    }
    int status = 0;
    if (script) {
        ScriptRunner runner(*this, std::move(*script));
        if (runner.Run() == ScriptRunner::Outcome::Failed) {
            std::fprintf(stderr, "twinsay: %s\n", runner.Error().c_str());
            status = EXIT_USAGE;
        }
    } else if (headless) {
        const double seconds = options.quitAfter.value_or(DEFAULT_HEADLESS_SECONDS);
        RunFrames(std::max(1, static_cast<int>(std::llround(seconds / Engine::FRAME_60))));
    } else {
        while (Frame()) {
        }
    }
    if (!failure.empty()) {
        std::fprintf(stderr, "twinsay: %s\n", failure.c_str());
        status = EXIT_STARTUP_FAILED;
    }
    if (stopSignal != 0)
        Log::Info(std::string("[App] Stopped by ") + SignalName(stopSignal));
    Stop();
    Log::CloseFile();
    return status;
}

bool App::Launch(std::string& error) {
    if (Start(error)) return true;
    Stop();
    return false;
}

void App::Finish() {
    Stop();
}

std::string App::DumpJson() const {
    if (!engine || !backend) return "null";
    return DumpScene(*engine, backend->ScreenSize())
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace tw::app
