#pragma once

#include <vector>

#include "engine/scene/Ref.h"
#include "engine/system/Math.h"

namespace tw {

class Component;
class Engine;
class HitTester;
class Input;
class SceneObject;

// What a pointer notification carries. Positions are screen pixels, origin top-left, y down.
struct PointerEventData {
    Vec2 position;      // where the pointer is now
    Vec2 pressPosition; // where the press began
};

// Components implement these to receive pointer notifications.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};

class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& eventData) = 0;
};

// For a press that follows the pointer (a text field's selection by drag): every move while
// the press is held, wherever the pointer is, also after it left the press target.
class IPointerDragHandler {
public:
    virtual ~IPointerDragHandler() = default;
    virtual void OnDrag(const PointerEventData& eventData) = 0;
};

// Delivers input to the scene, in the engine's input phase and nowhere else. Installed as the
// engine's input hook on construction (replacing any earlier event system of that engine) and
// removed on destruction unless replaced meanwhile. Destroy it before the engine.
//
// Every frame it first makes the keys queued on the Input that frame's keys (Input::GetKeyDown),
// then delivers the queued pointer events in order:
//   down  the hit tester names the topmost object under the pointer; the press target is that
//         object if it has a pointer handler component, else its nearest ancestor that has one.
//         Every handler component on the press target gets OnPointerDown.
//   move  while pressed, the press target's drag handlers get OnDrag for every move; and the
//         first move that leaves the press target (the object hit is neither
//         the target nor one of its descendants) sends OnPointerExit, once per press.
//   up    the press target gets OnPointerUp wherever the pointer is, and the press ends.
// Only components that are enabled, on an active object that is not being destroyed, receive
// anything; a press target destroyed during the press ends the press silently. Handlers are
// reached through Refs and re-checked before every call, so a handler may destroy or disable
// anything.
class EventSystem {
public:
    EventSystem(Engine& engine, Input& input, const HitTester* hitTester = nullptr);
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // The UI layer's hit tester; null means nothing is ever hit.
    void SetHitTester(const HitTester* tester) { hitTester = tester; }

    // The input phase; the engine calls it at the start of every frame.
    void RunInputPhase();

    // The object the current press began on, while it is held and alive.
    SceneObject* PressTarget() const;
    bool IsPressed() const { return pressed; }

private:
    void PointerDown(Vec2 position);
    void PointerMove(Vec2 position);
    void PointerUp(Vec2 position);
    SceneObject* FindPressTarget(SceneObject* hit) const;
    bool HitIsOnTarget(SceneObject* hit, SceneObject* target) const;
    template <class Handler, class Call> void Deliver(SceneObject* target, Call call);

    Engine* engine;
    Input* input;
    const HitTester* hitTester;
    bool pressed = false;
    bool exited = false;
    Ref<SceneObject> pressTarget;
    Vec2 pressPosition{};
    std::vector<Ref<Component>> handlerScratch;
};

} // namespace tw
