/*
 * Implements a node of the scene tree: its activity, lookup by name or path, and taking in
 * components. Whether a node is active is not stored but worked out by walking up the parent
 * pointers, since one inactive ancestor is enough to switch it off. Changes of activity and newly
 * attached components are passed on to the engine, except while the object is being destroyed.
 */
#include "engine/scene/SceneObject.h"

#include "engine/scene/Engine.h"

namespace tw {

SceneObject::~SceneObject() {
    // Children first, then components, so nothing outlives what it belongs to.
    children.clear();
    components.clear();
}

bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent)
        if (!o->activeSelf) return false;
    return true;
}

void SceneObject::SetActive(bool value) {
    if (activeSelf == value) return;
    const bool parentActive = !parent || parent->ActiveInHierarchy();
    activeSelf = value;
    // Under an inactive ancestor the flag is stored but the effective state stays the same, so the
    // engine is not told.
    if (!parentActive || destroying) return;
    if (value)
        engine->OnHierarchyActivated(this);
    else
        engine->OnHierarchyDeactivated(this);
}

std::size_t SceneObject::SiblingIndex() const {
    if (!parent) {
        for (std::size_t i = 0; i < engine->RootCount(); ++i)
            if (engine->Root(i) == this) return i;
        return 0;
    }
    for (std::size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i].get() == this) return i;
    return 0;
}

// An empty path gives this object itself. "a/b" takes the first live child a, then b under it; a
// missing step makes `current` null, which ends the loop and is returned.
SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* current = this;
    while (!path.empty() && current) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (const auto& child : current->children)
            if (child->name == part && !child->destroying) {
                next = child.get();
                break;
            }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(current);
}

std::string SceneObject::Path() const {
    if (!parent) return name;
    return parent->Path() + "/" + name;
}

void SceneObject::Attach(std::unique_ptr<Component> component, bool runLifecycle) {
    Component* raw = component.get();
    raw->owner = this;
    raw->roles = raw->DeclareRoles();
    componentRoles |= raw->roles;
    components.push_back(std::move(component));
    // Comes last, so the component already has its owner, roles and place in the list when the
    // engine activates it.
    if (runLifecycle && ActiveInHierarchy() && !destroying) engine->ActivateComponent(raw);
}

Component* SceneObject::AttachDeferred(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    Attach(std::move(component), false);
    return raw;
}

} // namespace tw
