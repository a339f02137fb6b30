#pragma once

// The script reader of the executable (--script FILE): any text is either refused with
// "NAME:LINE: what" for a line that exists, or read into commands whose values are within
// their limits; the commands written back one a line read back as the same commands.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "Common.h"
#include "app/Script.h"
#include "engine/input/Input.h"

namespace tw::fuzz {

class ScriptCheck {
public:
    static constexpr const char* NAME = "fuzz.script";

    std::string operator()(std::string_view text) const {
        std::string error;
        const std::optional<app::Script> script = app::ParseScript(text, NAME, error);
        const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
        if (!script) {
            const std::string prefix = std::string(NAME) + ":";
            if (error.rfind(prefix, 0) != 0)
                return "a refusal does not start with the script's name: " + Quote(error);
            const int line = std::atoi(error.c_str() + prefix.size());
            if (line < 1 || line > lines)
                return "a refusal names a line that does not exist: " + Quote(error);
            return {};
        }
        int previous = 0;
        std::string written;
        for (const app::ScriptCommand& c : script->commands) {
            if (c.line <= previous || c.line > lines) return "command lines out of order or out of range";
            previous = c.line;
            if (std::string f = CheckCommand(c); !f.empty())
                return f + " (line " + std::to_string(c.line) + ")";
            written += Write(c) + "\n";
        }

        std::string again;
        const std::optional<app::Script> reread = app::ParseScript(written, NAME, again);
        if (!reread)
            return "the commands written back are refused: " + Quote(again) + " from " + Quote(written);
        if (reread->commands.size() != script->commands.size())
            return "the commands written back are more or fewer";
        for (std::size_t i = 0; i < script->commands.size(); ++i)
            if (!Same(script->commands[i], reread->commands[i]))
                return "command " + std::to_string(i + 1) +
                       " reads back differently: " + Quote(Write(script->commands[i]));
        return {};
    }

private:
    using Kind = app::ScriptCommand::Kind;
    using TargetKind = app::ScriptTarget::Kind;

    static std::string CheckCommand(const app::ScriptCommand& c) {
        switch (c.kind) {
        case Kind::Wait:
            if (!std::isfinite(c.seconds) || c.seconds < 0.0 || c.seconds > 24.0 * 3600.0)
                return "a wait out of range";
            break;
        case Kind::Frames:
            if (c.frames < 0 || c.frames > 10'000'000) return "a frame count out of range";
            break;
        case Kind::Tap:
        case Kind::Down:
        case Kind::Move:
            switch (c.target.kind) {
            case TargetKind::Point:
                if (!std::isfinite(c.target.point.x) || !std::isfinite(c.target.point.y))
                    return "a point off the map";
                break;
            case TargetKind::Handler:
                if (c.target.handler.empty()) return "a handler target without a handler";
                break;
            case TargetKind::Path:
                if (c.target.path.empty() || c.target.path.front() == '/' || c.target.path.back() == '/' ||
                    c.target.path.find("//") != std::string::npos)
                    return "a malformed scene path " + Quote(c.target.path);
                break;
            }
            break;
        case Kind::Key:
            if (c.key == Key::Unknown) return "an unknown key";
            break;
        case Kind::Type:
            if (c.text.find('\n') != std::string::npos) return "typed text across lines";
            break;
        case Kind::Shot:
        case Kind::Dump:
            if (c.file.empty()) return "a file command without a file";
            break;
        default:
            break;
        }
        return {};
    }

    static std::string Write(const app::ScriptCommand& c) {
        switch (c.kind) {
        case Kind::Wait:
            return fmt::format("wait {}", c.seconds);
        case Kind::Frames:
            return fmt::format("frames {}", c.frames);
        case Kind::Tap:
            return "tap " + c.target.text;
        case Kind::Down:
            return "down " + c.target.text;
        case Kind::Move:
            return "move " + c.target.text;
        case Kind::Up:
            return "up";
        case Kind::Key:
            return "key " + std::string(ToString(c.key));
        case Kind::Type:
            return "type " + c.text;
        case Kind::Pause:
            return "pause";
        case Kind::Resume:
            return "resume";
        case Kind::Shot:
            return "shot " + c.file;
        case Kind::Dump:
            return "dump " + c.file;
        case Kind::Quit:
            return "quit";
        }
        return "?";
    }

    static bool Same(const app::ScriptCommand& a, const app::ScriptCommand& b) {
        if (a.kind != b.kind) return false;
        switch (a.kind) {
        case Kind::Wait:
            return a.seconds == b.seconds;
        case Kind::Frames:
            return a.frames == b.frames;
        case Kind::Tap:
        case Kind::Down:
        case Kind::Move:
            return a.target.kind == b.target.kind && a.target.path == b.target.path &&
                   a.target.className == b.target.className && a.target.handler == b.target.handler &&
                   a.target.point.x == b.target.point.x && a.target.point.y == b.target.point.y;
        case Kind::Key:
            return a.key == b.key;
        case Kind::Type:
            return a.text == b.text;
        case Kind::Shot:
        case Kind::Dump:
            return a.file == b.file;
        default:
            return true;
        }
    }
};

} // namespace tw::fuzz
