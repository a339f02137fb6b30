#include "app/SceneDump.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Engine.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/FieldCodec.h"
#include "engine/templates/Registry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"

namespace tw::app {

using Json = nlohmann::json;

ReferenceFrame ReferenceFrame::For(Vec2 screen) {
    ReferenceFrame f;
    const float sx = screen.x / SIZE.x, sy = screen.y / SIZE.y;
    f.scale = std::max(std::min(sx, sy), 1e-6f);
    f.offset = {(screen.x - SIZE.x * f.scale) * 0.5f, (screen.y - SIZE.y * f.scale) * 0.5f};
    return f;
}

namespace {

Json Number(float v) {
    return std::isfinite(v) ? detail::FloatJson(v) : Json(nullptr);
}

// What a graphic shows, for classes that have not registered their settings.
Json GraphicState(const Component& c) {
    Json j = Json::object();
    if (const auto* g = dynamic_cast<const Graphic*>(&c)) {
        j["color"] = detail::ColorJson(g->color);
        j["raycastTarget"] = g->raycastTarget;
    }
    if (const auto* t = dynamic_cast<const Text*>(&c)) {
        j["text"] = t->text;
        j["font"] = t->font;
        j["fontSize"] = Number(t->fontSize);
    }
    if (const auto* i = dynamic_cast<const Image*>(&c)) {
        j["shape"] = static_cast<int>(i->shape);
        j["fillAmount"] = Number(i->fillAmount);
    }
    return j;
}

void DumpObject(const SceneObject* o, const ReferenceFrame& frame, Json& out) {
    if (o->IsDestroying()) return;
    Json j;
    j["path"] = o->Path();
    j["name"] = o->Name();
    j["active"] = o->ActiveInHierarchy();
    j["alpha"] = Number(EffectiveAlpha(o));
    const Rect r = ScreenRect(o);
    const Vec2 topLeft = frame.ToReference({r.x, r.y});
    j["rect"] = {{"x", Number(topLeft.x)},
                 {"y", Number(topLeft.y)},
                 {"width", Number(r.width / frame.scale)},
                 {"height", Number(r.height / frame.scale)}};
    j["scale"] = Number(o->Rect().UniformScale());
    const Text* text = o->GetComponent<Text>();
    j["text"] = text ? Json(text->text) : Json(nullptr);
    Json components = Json::object();
    for (std::size_t i = 0; i < o->ComponentCount(); ++i) {
        const Component* c = o->ComponentAt(i);
        std::string key = c->ClassName();
        for (int n = 2; components.contains(key); ++n)
            key = c->ClassName() + "#" + std::to_string(n);
        Json state = Registry::Find(*c) ? Registry::ToJson(*c) : GraphicState(*c);
        components[key] = std::move(state);
    }
    j["components"] = std::move(components);
    out.push_back(std::move(j));
    for (std::size_t i = 0; i < o->ChildCount(); ++i)
        DumpObject(o->Child(i), frame, out);
}

// What DumpShown keeps of an object's components.
bool ShownComponent(const std::string& name) {
    return name == "UI_Button" || name == "Text" || name == "UserPreferences";
}

void DumpShownObject(const SceneObject* o, const ReferenceFrame& frame, Json& out) {
    if (o->IsDestroying() || !o->ActiveInHierarchy()) return;
    const float alpha = EffectiveAlpha(o);
    if (alpha < 0.99f) return; // alpha is the product down the tree: nothing below shows whole
    Json j;
    j["path"] = o->Path();
    j["name"] = o->Name();
    j["active"] = true;
    j["alpha"] = Number(alpha);
    const Rect r = ScreenRect(o);
    const Vec2 topLeft = frame.ToReference({r.x, r.y});
    j["rect"] = {{"x", Number(topLeft.x)},
                 {"y", Number(topLeft.y)},
                 {"width", Number(r.width / frame.scale)},
                 {"height", Number(r.height / frame.scale)}};
    const Text* text = o->GetComponent<Text>();
    j["text"] = text ? Json(text->text) : Json(nullptr);
    Json components = Json::object();
    for (std::size_t i = 0; i < o->ComponentCount(); ++i) {
        const Component* c = o->ComponentAt(i);
        const std::string name = c->ClassName();
        if (!ShownComponent(name) || components.contains(name)) continue;
        components[name] = Registry::Find(*c) ? Registry::ToJson(*c) : GraphicState(*c);
    }
    j["components"] = std::move(components);
    out.push_back(std::move(j));
    for (std::size_t i = 0; i < o->ChildCount(); ++i)
        DumpShownObject(o->Child(i), frame, out);
}

} // namespace

Json DumpShown(const Engine& engine, Vec2 screenPixels) {
    const ReferenceFrame frame = ReferenceFrame::For(screenPixels);
    Json dump;
    dump["time"] = engine.Time();
    Json objects = Json::array();
    for (std::size_t i = 0; i < engine.RootCount(); ++i)
        DumpShownObject(engine.Root(i), frame, objects);
    dump["objects"] = std::move(objects);
    return dump;
}

Json DumpScene(const Engine& engine, Vec2 screenPixels) {
    const ReferenceFrame frame = ReferenceFrame::For(screenPixels);
    Json dump;
    dump["time"] = engine.Time();
    dump["frame"] = engine.FrameCount();
    dump["screen"] = {screenPixels.x, screenPixels.y};
    Json objects = Json::array();
    for (std::size_t i = 0; i < engine.RootCount(); ++i)
        DumpObject(engine.Root(i), frame, objects);
    dump["objects"] = std::move(objects);
    return dump;
}

} // namespace tw::app
