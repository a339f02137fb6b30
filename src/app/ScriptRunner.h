#pragma once

#include <string>

#include "app/Script.h"
#include "engine/system/Math.h"

namespace tw {
class Engine;
class Input;
class SceneObject;
} // namespace tw

namespace tw::app {

// What a script drives: the running game. The app implements it for the headless screen (a
// virtual clock, 60 frames a second) and for the window (the real clock).
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    virtual Engine& GetEngine() = 0;
    virtual Input& GetInput() = 0;
    virtual Vec2 ScreenSize() const = 0;
    // Runs this many frames; false when the game is to stop (quit, window closed).
    virtual bool RunFrames(int frames) = 0;
    // Runs frames until `seconds` have passed on the host's clock; false as above.
    virtual bool RunFor(double seconds) = 0;
    virtual void SetPaused(bool paused) = 0;
    virtual bool SaveScreenshot(const std::string& path, std::string& error) = 0;
    // Whether the run is to end now (a stop signal, say): checked between commands, since
    // `shot`, `dump` and the like run no frame that would notice it.
    virtual bool StopRequested() const { return false; }
    // Why `dump` and `shot` may not write to `path` (it leads to one of the game's own files),
    // or "" when they may.
    virtual std::string OutputClash(const std::string& path) const {
        (void)path;
        return {};
    }
};

// Plays a script against a host. Input goes through the real input queue and event system,
// so a covered or dead button behaves as under a finger: nothing happens, and the script goes
// on. Every command that delivers input runs the frame that delivers it. Between `pause` and
// `resume` the host runs no frames (time passes unseen by the game), and input is refused.
class ScriptRunner {
public:
    // How long `tap` holds the press.
    static constexpr double TAP_HOLD_SECONDS = 0.05;

    enum class Outcome { Finished, Quit, Failed };

    ScriptRunner(ScriptHost& host, Script script) : host(host), script(std::move(script)) {}

    // Runs to the end, to `quit`, or to the first failing command. Failed: `Error()` names
    // the script's line.
    Outcome Run();
    const std::string& Error() const { return error; }

    // The screen point of a target, or false with the reason.
    static bool Resolve(const Engine& engine, Vec2 screen, const ScriptTarget& target, Vec2& point,
                        std::string& why);
    // The active button bound to the handler: the topmost when several are.
    static SceneObject* FindButton(const Engine& engine, const std::string& className,
                                   const std::string& handler);

private:
    bool Fail(const ScriptCommand& c, const std::string& what);
    bool Execute(const ScriptCommand& c, bool& keepGoing);

    ScriptHost& host;
    Script script;
    std::string error;
    bool pointerHeld = false;
    Vec2 heldAt;
    bool paused = false; // by the script's `pause`, until its `resume`
};

} // namespace tw::app
