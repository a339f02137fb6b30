#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"
#include "engine/system/Math.h"

namespace tw::app {

// Where a tap or a press goes:
//   Path     a scene path ("Canvas/Menu/PlayButton"): the centre of that object's rectangle;
//   Handler  "@Handler" or "@Class.Handler": the active button (a component whose
//            OnButtonPressed event is bound to that handler), the topmost if several,
//            interactable or not;
//   Point    "x,y" in reference units: the 1080 x 2340 layout fitted into the screen and
//            centred on it, x to the right and y down from its top-left corner.
struct ScriptTarget {
    enum class Kind { Path, Handler, Point };
    Kind kind = Kind::Path;
    std::string path;      // Path
    std::string className; // Handler: "" when only the handler is named
    std::string handler;   // Handler
    Vec2 point;            // Point
    std::string text;      // as written, for messages
};

struct ScriptCommand {
    enum class Kind { Wait, Frames, Tap, Down, Move, Up, Key, Type, Pause, Resume, Shot, Dump, Quit };
    Kind kind = Kind::Quit;
    int line = 0;
    double seconds = 0.0; // Wait
    int frames = 0;       // Frames
    ScriptTarget target;  // Tap, Down, Move
    Key key = Key::Unknown;
    std::string file; // Shot, Dump
    std::string text; // Type: the rest of the line after one space, as written (UTF-8)
};

struct Script {
    std::string name; // the file, for messages
    std::vector<ScriptCommand> commands;
};

// Reads a script: one command a line; blank lines and lines starting with '#' are skipped.
// On the first bad line returns nullopt and sets `error` to "NAME:LINE: what is wrong".
std::optional<Script> ParseScript(std::string_view text, const std::string& name, std::string& error);
// Reads the file and parses it; an unreadable file is an error too.
std::optional<Script> LoadScript(const std::string& path, std::string& error);

// Parses a TARGET; false (with `error`) when it is none of the three forms.
bool ParseTarget(std::string_view text, ScriptTarget& target, std::string& error);

} // namespace tw::app
