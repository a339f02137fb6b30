#include "app/ScriptRunner.h"

#include <fstream>

#include "app/SceneDump.h"
#include "engine/input/Input.h"
#include "engine/input/TextInput.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Event.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/SceneObject.h"
#include "engine/system/Excerpt.h"
#include "engine/system/Log.h"
#include "engine/templates/Registry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectLayout.h"

namespace tw::app {

namespace {

// Where an object is drawn relative to the others: root canvases by sorting order (scene
// order among equals), then parents before children and children in order.
struct DrawOrder {
    int sortingOrder = 0;
    std::size_t root = 0;
    std::size_t preorder = 0;
    bool operator<(const DrawOrder& o) const {
        if (sortingOrder != o.sortingOrder) return sortingOrder < o.sortingOrder;
        if (root != o.root) return root < o.root;
        return preorder < o.preorder;
    }
};

bool BoundTo(const Event& event, const std::string& className, const std::string& handler) {
    for (const std::string& name : event.BindingNames()) {
        const std::size_t dot = name.rfind('.');
        const std::string cls = dot == std::string::npos ? std::string() : name.substr(0, dot);
        const std::string h = dot == std::string::npos ? name : name.substr(dot + 1);
        if (h == handler && (className.empty() || cls == className)) return true;
    }
    return false;
}

void CollectButtons(SceneObject* o, std::size_t root, std::size_t& counter, const std::string& className,
                    const std::string& handler, std::vector<std::pair<DrawOrder, SceneObject*>>& out) {
    if (o->IsDestroying() || !o->ActiveSelf()) return;
    const std::size_t index = counter++;
    for (std::size_t i = 0; i < o->ComponentCount(); ++i) {
        const Component* c = o->ComponentAt(i);
        if (!c->Enabled()) continue;
        const ClassInfo* info = Registry::Find(*c);
        const FieldInfo* field = info ? info->FindField("OnButtonPressed") : nullptr;
        const Event* event = field && field->event ? field->event(*c) : nullptr;
        if (!event || !BoundTo(*event, className, handler)) continue;
        const Canvas* canvas = Canvas::RootCanvasOf(o);
        out.push_back({{canvas ? canvas->sortingOrder : 0, root, index}, o});
        break;
    }
    for (std::size_t i = 0; i < o->ChildCount(); ++i)
        CollectButtons(o->Child(i), root, counter, className, handler, out);
}

} // namespace

SceneObject* ScriptRunner::FindButton(const Engine& engine, const std::string& className,
                                      const std::string& handler) {
    std::vector<std::pair<DrawOrder, SceneObject*>> found;
    std::size_t counter = 0;
    for (std::size_t i = 0; i < engine.RootCount(); ++i)
        CollectButtons(engine.Root(i), i, counter, className, handler, found);
    if (found.empty()) return nullptr;
    return std::max_element(found.begin(), found.end(),
                            [](const auto& a, const auto& b) { return a.first < b.first; })
        ->second;
}

bool ScriptRunner::Resolve(const Engine& engine, Vec2 screen, const ScriptTarget& target, Vec2& point,
                           std::string& why) {
    switch (target.kind) {
    case ScriptTarget::Kind::Point:
        point = ReferenceFrame::For(screen).ToScreen(target.point);
        return true;
    case ScriptTarget::Kind::Path: {
        const SceneObject* o = engine.FindObject(target.path);
        if (!o) {
            why = "no object at " + Quoted(target.path);
            return false;
        }
        point = ScreenRect(o).Center();
        return true;
    }
    case ScriptTarget::Kind::Handler: {
        const SceneObject* o = FindButton(engine, target.className, target.handler);
        if (!o) {
            why = "no active button bound to " + (target.className.empty() ? "" : target.className + ".") +
                  target.handler;
            return false;
        }
        point = ScreenRect(o).Center();
        return true;
    }
    }
    return false;
}

bool ScriptRunner::Fail(const ScriptCommand& c, const std::string& what) {
    error = script.name + ":" + std::to_string(c.line) + ": " + what;
    return false;
}

bool ScriptRunner::Execute(const ScriptCommand& c, bool& keepGoing) {
    Engine& engine = host.GetEngine();
    Input& input = host.GetInput();
    using K = ScriptCommand::Kind;
    // In the background the game gets no touches and no keys, as a minimised window gets
    // none: a script that sends some there is mistaken, and is told so.
    const bool touchOrKey = c.kind == K::Tap || c.kind == K::Down || c.kind == K::Move || c.kind == K::Up ||
                       c.kind == K::Key || c.kind == K::Type;
    if (touchOrKey && paused) return Fail(c, "the game is paused: no touch or key reaches it (resume first)");
    switch (c.kind) {
    case K::Wait:
        keepGoing = host.RunFor(c.seconds);
        return true;
    case K::Frames:
        keepGoing = host.RunFrames(c.frames);
        return true;
    case K::Tap:
    case K::Down: {
        if (pointerHeld) return Fail(c, "the pointer is already down (use up first)");
        Vec2 at;
        std::string why;
        if (!Resolve(engine, host.ScreenSize(), c.target, at, why)) return Fail(c, why);
        input.QueuePointerDown(at);
        pointerHeld = true;
        heldAt = at;
        if (c.kind == K::Down) {
            keepGoing = host.RunFrames(1);
            return true;
        }
        keepGoing = host.RunFor(TAP_HOLD_SECONDS);
        input.QueuePointerUp(at);
        pointerHeld = false;
        if (keepGoing) keepGoing = host.RunFrames(1);
        return true;
    }
    case K::Move: {
        // The held pointer moves to the target in one step, as a finger dragged there: what it
        // leaves hears the pointer exit, and a later up is where the pointer now is.
        if (!pointerHeld) return Fail(c, "move without a pointer down (use down first)");
        Vec2 to;
        std::string why;
        if (!Resolve(engine, host.ScreenSize(), c.target, to, why)) return Fail(c, why);
        input.QueuePointerMove(to);
        heldAt = to;
        keepGoing = host.RunFrames(1);
        return true;
    }
    case K::Up:
        if (!pointerHeld) return Fail(c, "up without a pointer down");
        input.QueuePointerUp(heldAt);
        pointerHeld = false;
        keepGoing = host.RunFrames(1);
        return true;
    case K::Key:
        // While a text field has the focus, keys go to it, as the desktop's keyboard does.
        if (TextInput* text = TextInput::Current(); text && text->IsActive())
            text->QueueKey(c.key);
        else
            input.QueueKeyDown(c.key);
        keepGoing = host.RunFrames(1);
        return true;
    case K::Type: {
        TextInput* text = TextInput::Current();
        if (!text || !text->IsActive()) return Fail(c, "type: no text field has the focus (tap one first)");
        text->QueueCommit(c.text);
        keepGoing = host.RunFrames(1);
        return true;
    }
    case K::Pause:
        host.SetPaused(true);
        paused = true;
        return true;
    case K::Resume:
        host.SetPaused(false);
        paused = false;
        return true;
    case K::Shot: {
        if (const std::string clash = host.OutputClash(c.file); !clash.empty())
            return Fail(c, "shot: " + clash + "; name another file");
        std::string why;
        if (!host.SaveScreenshot(c.file, why)) return Fail(c, why);
        Log::Info("Screenshot " + c.file);
        return true;
    }
    case K::Dump: {
        if (const std::string clash = host.OutputClash(c.file); !clash.empty())
            return Fail(c, "dump: " + clash + "; name another file");
        const std::string text = DumpScene(engine, host.ScreenSize())
                                     .dump(1, '\t', false, nlohmann::json::error_handler_t::replace);
        std::ofstream out(c.file, std::ios::binary | std::ios::trunc);
        out << text << '\n';
        out.close();
        if (!out) return Fail(c, "cannot write " + c.file);
        return true;
    }
    case K::Quit:
        keepGoing = false;
        return true;
    }
    return true;
}

ScriptRunner::Outcome ScriptRunner::Run() {
    // Targets and dumps read the laid-out scene: make sure one frame has run.
    if (host.GetEngine().FrameCount() == 0 && !host.RunFrames(1)) return Outcome::Quit;
    for (const ScriptCommand& c : script.commands) {
        if (host.StopRequested()) return Outcome::Quit;
        bool keepGoing = true;
        if (!Execute(c, keepGoing)) return Outcome::Failed;
        if (!keepGoing) return Outcome::Quit;
    }
    return Outcome::Finished;
}

} // namespace tw::app
