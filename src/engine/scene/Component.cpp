#include "engine/scene/Component.h"

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/system/TypeName.h"

namespace tw {

void Component::SetEnabled(bool value) {
    if (enabled == value) return;
    enabled = value;
    if (!owner) return;
    if (value)
        owner->GetEngine().ActivateComponent(this);
    else
        owner->GetEngine().DeactivateComponent(this);
}

bool Component::IsActiveAndEnabled() const {
    return enabled && owner && !owner->IsDestroying() && owner->ActiveInHierarchy();
}

const std::string& Component::ClassName() const {
    return TypeName(typeid(*this));
}

RoutineHandle Component::StartRoutine(Routine routine) {
    Engine* engine = owner ? &owner->GetEngine() : nullptr;
    if (!engine) return {};
    return engine->Routines().Start(*engine, this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (owner) owner->GetEngine().Routines().Stop(handle);
}

} // namespace tw
