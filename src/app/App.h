#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameScene.h"
#include "app/ScriptRunner.h"
#include "engine/system/Math.h"

namespace tw {

class OurQuestions;
class Backend;
class Engine;
class EventSystem;
class HeadlessBackend;
class Input;
class SdlDevice;
class SdlWindowBackend;
class UISystem;
struct BackendEvent;
namespace files {
class FolderLock;
}
} // namespace tw

namespace tw::app {

// What the app builds the game from: the classes to register and the scene to build. main()
// passes the game's own (GameScene.h); tests pass theirs.
struct GameHooks {
    std::function<void()> registerComponents;
    std::function<void(Engine&, const SceneSettings&)> buildScene;
};

// The executable: sets up the device, the backend (window or headless), the engine with its
// input, UI and event system, builds the scene and runs the frame loop, alone or under a
// script.
//
// Frames: with a window, on the real clock, paced to the target frame rate, and not run
// while the window is minimised; headless, on a virtual clock of 1/60 s a frame, as fast as
// they can be computed, and not run while a script has paused the game. Headless frames are
// laid out (so touches find their targets) but drawn into pixels only for screenshots, and
// once after the first frame, so that a run proves that it can draw. SIGTERM and SIGINT end
// a run of Run() after the current frame, as closing the window does.
class App : public ScriptHost {
public:
    static constexpr const char* SCENE_NAME = "Game";
    // Shows where the scene draws nothing.
    static constexpr Color BACKGROUND{0.16f, 0.11f, 0.29f, 1.f};
    // A headless run without a script or --quit-after stops after this long.
    static constexpr double DEFAULT_HEADLESS_SECONDS = 1.0;
    static constexpr int EXIT_STARTUP_FAILED = 1;
    // One running game per data folder: the folder itself is locked. Earlier versions locked
    // this file in it, which is locked as well when it is there (and is never written).
    static constexpr const char* DATA_LOCK_NAME = ".twinsay.lock";

    App(CommandLineOptions options, GameHooks hooks);
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Runs the game to its end; returns the exit status (0 fine, also after SIGTERM or SIGINT;
    // 2 bad script or --log file; 1 start-up failed, another copy of the game holding the data
    // folder included). Messages for the player go to standard error.
    int Run();

    // Where something else runs the frames (the browser, one per display frame): Launch()
    // starts the game, or says why it cannot; then Frame() runs one frame at a time until it
    // returns false; then Finish() ends the game.
    bool Launch(std::string& error);
    bool Frame(); // one frame on the app's clock; false when the game is to end
    void Finish();
    // Called before Launch: the start-up check of every template runs over the frames after
    // the first, one template a frame, instead of before the scene is built, for a start that
    // must show its first frame soon (the browser's, where the templates come with the build).
    // The frame after the first registers every class of the game before its touches, so the
    // hooks may register only what the first screen needs (RegisterFirstScreenComponents). A
    // broken template ends the game: Frame() returns false and Failure() says why.
    void CheckTemplatesAfterFirstFrame() { checkTemplatesLater = true; }
    // Why the game ended itself with an error; "" when it did not.
    const std::string& Failure() const { return failure; }
    // The scene as `dump` writes it.
    std::string DumpJson() const;

    // ScriptHost
    Engine& GetEngine() override { return *engine; }
    Input& GetInput() override { return *input; }
    Vec2 ScreenSize() const override;
    bool RunFrames(int frames) override;
    bool RunFor(double seconds) override;
    void SetPaused(bool paused) override;
    bool SaveScreenshot(const std::string& path, std::string& error) override;
    // The player data file, the files kept beside it and the folder's lock file of earlier
    // versions, under any name that leads to them: --log, `dump` and `shot` never write there.
    std::string OutputClash(const std::string& path) const override;
    bool StopRequested() const override { return ShouldStop(); }

    // The folder of the game's read-only files, or "" with `error` saying why there is none:
    // $TWINSAY_ASSETS when set (a folder that is no assets folder is an error), else the
    // installed share/twinsay as seen from the executable, else "assets" beside the executable
    // (a build folder's link to the source tree's) or one folder up.
    static std::string AssetsRoot(std::string& error);
    // Where the fonts of an assets folder are: its fonts/ when the game's font is there, else
    // the system's copy of the same font (Debian's fonts-quicksand), which the .deb uses.
    static std::string FontsFolder(const std::string& assets);

private:
    bool Start(std::string& error);
    void Stop();
    void MakeDevice();
    // Takes the data folder's lock; false (with the message) when another copy holds it.
    bool LockDataFolder(std::string& error);
    // --import-deck and --export-deck: the players' own deck, without a window or a scene.
    int RunDeckCommand();
    int ImportDeck(OurQuestions& deck, const std::string& source);
    int ExportDeck(const OurQuestions& deck, const std::string& file);
    bool PumpEvents(); // window events into the input queue; false on quit
    void LatePhase();
    bool ShouldStop() const;
    // The later registration and template check (CheckTemplatesAfterFirstFrame): the rest of
    // the classes before the second frame's touches; then a template a frame, a broken one
    // setting `failure`.
    void RegisterTheRestLater();
    void CheckTemplatesLater();

    CommandLineOptions options;
    GameHooks hooks;
    SceneSettings settings;

    std::unique_ptr<files::FolderLock> dataLock;
    std::unique_ptr<SdlDevice> device;
    std::unique_ptr<Backend> backend;
    SdlWindowBackend* window = nullptr;
    HeadlessBackend* headless = nullptr;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Input> input;
    std::unique_ptr<UISystem> ui;
    std::unique_ptr<EventSystem> events;
    std::vector<BackendEvent> pending;

    bool started = false;
    bool quit = false;
    bool firstDrawDone = false;
    bool checkTemplatesLater = false;
    std::unique_ptr<TemplateChecker> laterCheck;
    std::string failure;
    std::optional<std::chrono::steady_clock::time_point> lastFrame;
};

} // namespace tw::app
