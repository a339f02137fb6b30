#include "app/Script.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/system/Excerpt.h"
#include "engine/system/Files.h"
#include "engine/system/NumberText.h"

namespace tw::app {

namespace {

// Scripts are small; anything larger is a mistake.
constexpr std::size_t MAX_SCRIPT_BYTES = 4u << 20;
constexpr double MAX_WAIT_SECONDS = 24.0 * 3600.0;
constexpr int MAX_FRAMES = 10'000'000;
// Reference units from the top-left; the reference screen is 1080 x 2340.
constexpr double MAX_POINT = 1e6;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

bool ParseDouble(std::string_view s, double& out) {
    double value = 0.0;
    if (!ParseDecimal(s, value) || !std::isfinite(value)) return false;
    out = value;
    return true;
}

bool ParseInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

bool IsIdentifier(std::string_view s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s.front()))) return false;
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '_') return false;
    return true;
}

bool HasImageExtension(std::string_view file) {
    const std::size_t dot = file.find_last_of('.');
    if (dot == std::string_view::npos || file.find('/', dot) != std::string_view::npos) return false;
    std::string ext(file.substr(dot + 1));
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == "png" || ext == "jpg" || ext == "jpeg";
}

} // namespace

bool ParseTarget(std::string_view text, ScriptTarget& target, std::string& error) {
    text = Trim(text);
    target = {};
    target.text = std::string(text);
    if (text.empty()) {
        error = "a target is missing";
        return false;
    }
    if (text.front() == '@') {
        const std::string_view name = text.substr(1);
        const std::size_t dot = name.find('.');
        const std::string_view cls = dot == std::string_view::npos ? std::string_view{} : name.substr(0, dot);
        const std::string_view handler = dot == std::string_view::npos ? name : name.substr(dot + 1);
        if ((dot != std::string_view::npos && !IsIdentifier(cls)) || !IsIdentifier(handler)) {
            error = Quoted(text) + " is not @Handler or @Class.Handler";
            return false;
        }
        target.kind = ScriptTarget::Kind::Handler;
        target.className = std::string(cls);
        target.handler = std::string(handler);
        return true;
    }
    if (const std::size_t comma = text.find(','); comma != std::string_view::npos) {
        double x = 0.0, y = 0.0;
        if (ParseDouble(Trim(text.substr(0, comma)), x) && ParseDouble(Trim(text.substr(comma + 1)), y)) {
            // Far beyond any screen, and beyond what a float holds for the input queue.
            if (std::abs(x) > MAX_POINT || std::abs(y) > MAX_POINT) {
                error = Quoted(text) + " is a point off the screen (at most " + std::to_string(static_cast<int>(MAX_POINT)) +
                        " reference units from the top left either way)";
                return false;
            }
            target.kind = ScriptTarget::Kind::Point;
            target.point = {static_cast<float>(x), static_cast<float>(y)};
            return true;
        }
        // Not two numbers: an object's name may contain a comma.
    }
    if (text.front() == '/' || text.back() == '/' || text.find("//") != std::string_view::npos) {
        error = Quoted(text) + " is not a scene path";
        return false;
    }
    target.kind = ScriptTarget::Kind::Path;
    target.path = std::string(text);
    return true;
}

std::optional<Script> ParseScript(std::string_view text, const std::string& name, std::string& error) {
    Script script;
    script.name = name;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        const std::size_t nl = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        while (!line.empty() && line.back() == '\r') // a Windows line end
            line.remove_suffix(1);
        const std::string_view untrimmed = line; // `type` keeps its text's spaces
        line = Trim(line);
        if (line.empty() || line.front() == '#') continue;

        const std::size_t space = line.find_first_of(" \t");
        const std::string_view word = line.substr(0, space);
        const std::string_view arg =
            space == std::string_view::npos ? std::string_view{} : Trim(line.substr(space));
        auto fail = [&](const std::string& what) {
            error = name + ":" + std::to_string(lineNo) + ": " + what;
            return std::nullopt;
        };
        ScriptCommand c;
        c.line = lineNo;
        const std::string cmd(word);
        auto noArgument = [&](ScriptCommand::Kind kind) {
            c.kind = kind;
            return arg.empty();
        };
        if (cmd == "wait") {
            c.kind = ScriptCommand::Kind::Wait;
            if (!ParseDouble(arg, c.seconds) || c.seconds < 0.0 || c.seconds > MAX_WAIT_SECONDS)
                return fail("wait needs a number of seconds from 0 to " + std::to_string(static_cast<int>(MAX_WAIT_SECONDS)) +
                            " (a day), got " + Quoted(arg));
        } else if (cmd == "frames") {
            c.kind = ScriptCommand::Kind::Frames;
            if (!ParseInt(arg, c.frames) || c.frames < 0 || c.frames > MAX_FRAMES)
                return fail("frames needs a whole number from 0 to " + std::to_string(MAX_FRAMES) + ", got " + Quoted(arg));
        } else if (cmd == "tap" || cmd == "down" || cmd == "move") {
            c.kind = cmd == "tap"    ? ScriptCommand::Kind::Tap
                     : cmd == "down" ? ScriptCommand::Kind::Down
                                     : ScriptCommand::Kind::Move;
            std::string why;
            if (!ParseTarget(arg, c.target, why)) return fail(cmd + ": " + why);
        } else if (cmd == "key") {
            c.kind = ScriptCommand::Kind::Key;
            if (arg.empty()) return fail("key needs a key name");
            c.key = ParseKey(arg);
            if (c.key == Key::Unknown) return fail("unknown key " + Quoted(arg));
        } else if (cmd == "type") {
            c.kind = ScriptCommand::Kind::Type;
            std::string_view rest = untrimmed.substr(untrimmed.find(word) + word.size());
            if (!rest.empty()) rest.remove_prefix(1); // the one space after the word
            if (arg.empty()) return fail("type needs the text to type");
            c.text = std::string(rest);
        } else if (cmd == "shot") {
            c.kind = ScriptCommand::Kind::Shot;
            if (arg.empty() || !HasImageExtension(arg))
                return fail("shot needs a file name ending in .png or .jpg");
            c.file = std::string(arg);
        } else if (cmd == "dump") {
            c.kind = ScriptCommand::Kind::Dump;
            if (arg.empty()) return fail("dump needs a file name");
            c.file = std::string(arg);
        } else if (cmd == "up") {
            if (!noArgument(ScriptCommand::Kind::Up)) return fail("up takes no argument");
        } else if (cmd == "pause") {
            if (!noArgument(ScriptCommand::Kind::Pause)) return fail("pause takes no argument");
        } else if (cmd == "resume") {
            if (!noArgument(ScriptCommand::Kind::Resume)) return fail("resume takes no argument");
        } else if (cmd == "quit") {
            if (!noArgument(ScriptCommand::Kind::Quit)) return fail("quit takes no argument");
        } else {
            return fail("unknown command " + Quoted(cmd));
        }
        script.commands.push_back(std::move(c));
    }
    return script;
}

std::optional<Script> LoadScript(const std::string& path, std::string& error) {
    auto text = files::ReadWhole(path, MAX_SCRIPT_BYTES);
    if (!text) {
        error = path + ": cannot read the script";
        return std::nullopt;
    }
    return ParseScript(*text, path, error);
}

} // namespace tw::app
