#include "engine/input/EventSystem.h"

#include <algorithm>
#include <utility>

#include "engine/input/HitTester.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"

namespace tw {

namespace {

// Which event system each engine's input phase belongs to, so that one replaced by another
// does not remove its successor's phase when it goes.
std::vector<std::pair<const Engine*, const EventSystem*>>& Installed() {
    static std::vector<std::pair<const Engine*, const EventSystem*>> installed;
    return installed;
}

bool Receives(const SceneObject* object) {
    return object && !object->IsDestroying() && object->ActiveInHierarchy();
}

bool HasPointerHandler(const SceneObject* object) {
    for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
        Component* c = object->ComponentAt(i);
        if (!c->IsActiveAndEnabled()) continue;
        if (dynamic_cast<IPointerDownHandler*>(c) || dynamic_cast<IPointerUpHandler*>(c) ||
            dynamic_cast<IPointerExitHandler*>(c) || dynamic_cast<IPointerDragHandler*>(c))
            return true;
    }
    return false;
}

} // namespace

EventSystem::EventSystem(Engine& engine, Input& input, const HitTester* hitTester)
    : engine(&engine), input(&input), hitTester(hitTester) {
    handlerScratch.reserve(8);
    engine.SetInputPhase([this] { RunInputPhase(); });
    auto& installed = Installed();
    std::erase_if(installed, [&](const auto& e) { return e.first == &engine; });
    installed.emplace_back(&engine, this);
}

EventSystem::~EventSystem() {
    auto& installed = Installed();
    auto it = std::find(installed.begin(), installed.end(),
                        std::pair<const Engine*, const EventSystem*>(engine, this));
    if (it == installed.end()) return; // replaced by another: its phase stays
    installed.erase(it);
    engine->SetInputPhase(nullptr);
}

SceneObject* EventSystem::PressTarget() const {
    return pressed ? pressTarget.Get() : nullptr;
}

void EventSystem::RunInputPhase() {
    input->BeginFrame();
    // The span stays valid: handlers may queue new input, which goes to the other buffer.
    for (const Input::PointerEvent& e : input->FramePointerEvents()) {
        switch (e.type) {
        case Input::PointerEvent::Type::Down:
            PointerDown(e.position);
            break;
        case Input::PointerEvent::Type::Move:
            PointerMove(e.position);
            break;
        case Input::PointerEvent::Type::Up:
            PointerUp(e.position);
            break;
        }
    }
}

SceneObject* EventSystem::FindPressTarget(SceneObject* hit) const {
    if (!Receives(hit)) return nullptr;
    for (SceneObject* o = hit; o; o = o->Parent())
        if (HasPointerHandler(o)) return o;
    return nullptr;
}

bool EventSystem::HitIsOnTarget(SceneObject* hit, SceneObject* target) const {
    if (!Receives(hit)) return false;
    for (SceneObject* o = hit; o; o = o->Parent())
        if (o == target) return true;
    return false;
}

template <class Handler, class Call> void EventSystem::Deliver(SceneObject* target, Call call) {
    if (!Receives(target)) return;
    // Collected first, called after: a handler may add or remove components.
    handlerScratch.clear();
    for (std::size_t i = 0; i < target->ComponentCount(); ++i) {
        Component* c = target->ComponentAt(i);
        if (c->IsActiveAndEnabled() && dynamic_cast<Handler*>(c)) handlerScratch.emplace_back(c);
    }
    for (std::size_t i = 0; i < handlerScratch.size(); ++i) {
        Component* c = handlerScratch[i].Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        call(*dynamic_cast<Handler*>(c));
    }
    handlerScratch.clear();
}

void EventSystem::PointerDown(Vec2 position) {
    if (pressed) return; // one pointer at a time
    pressed = true;
    exited = false;
    pressPosition = position;
    SceneObject* hit = hitTester ? hitTester->HitTest(position) : nullptr;
    SceneObject* target = FindPressTarget(hit);
    pressTarget.Reset(target);
    if (!target) return;
    const PointerEventData data{position, pressPosition};
    Deliver<IPointerDownHandler>(target, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

void EventSystem::PointerMove(Vec2 position) {
    if (!pressed) return;
    SceneObject* target = pressTarget.Get();
    if (!target || target->IsDestroying()) return;
    const PointerEventData drag{position, pressPosition};
    Deliver<IPointerDragHandler>(target, [&](IPointerDragHandler& h) { h.OnDrag(drag); });
    target = pressTarget.Get(); // a drag handler may have destroyed it
    if (exited || !target || target->IsDestroying()) return;
    SceneObject* hit = hitTester ? hitTester->HitTest(position) : nullptr;
    if (HitIsOnTarget(hit, target)) return;
    exited = true;
    const PointerEventData data{position, pressPosition};
    Deliver<IPointerExitHandler>(target, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
}

void EventSystem::PointerUp(Vec2 position) {
    if (!pressed) return;
    pressed = false;
    SceneObject* target = pressTarget.Get();
    pressTarget.Reset();
    if (!target) return;
    const PointerEventData data{position, pressPosition};
    Deliver<IPointerUpHandler>(target, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
}

} // namespace tw
