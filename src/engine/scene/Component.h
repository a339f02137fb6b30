#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"

namespace tw {

class SceneObject;
class Engine;

// Base of all behaviour attached to scene objects. The engine calls the lifecycle methods:
//   Awake      once, when the component is created on an active object (or when its object
//              first becomes active);
//   OnEnable   each time it becomes active and enabled;
//   Start      once, in the frame's start phase before its first Update;
//   Update     every frame while active and enabled;
//   OnDisable  each time it stops being active and enabled, including before destruction;
//   OnDestroy  once, when its object is destroyed (only if Awake ran).
class Component : public Object {
public:
    ~Component() override = default;

    SceneObject* Owner() const { return owner; }
    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    // Enabled, and its object active in the hierarchy and not being destroyed.
    bool IsActiveAndEnabled() const;
    // The plain class name, as the logs and the scene dump show it.
    const std::string& ClassName() const;
    // What the engine's layers look for in this component (a graphic, a mask, ...): bits that
    // the layer using them names (the UI's are in engine/ui/UIRoles.h). Fixed by the class,
    // asked once when the component is attached, so frames never ask a component its type.
    std::uint32_t Roles() const { return roles; }

    // Starts a timed routine owned by this component's object; its first step runs now.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // The roles of this class; a class that adds one returns its base's roles with it.
    virtual std::uint32_t DeclareRoles() const { return 0; }

private:
    friend class SceneObject;
    friend class Engine;

    SceneObject* owner = nullptr;
    std::uint32_t roles = 0;
    bool enabled = true;
    bool awoken = false;
    bool started = false;
    bool enableDelivered = false; // OnEnable ran and OnDisable has not yet
    bool startQueued = false;
};

} // namespace tw
