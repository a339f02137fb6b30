#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/RectTransform.h"

namespace tw {

class Engine;

// A node of the scene: a name, an active flag, a parent, children, a rect transform and
// components. Objects own their children and components. Create objects through the Engine
// (CreateObject) and destroy them with Engine::Destroy, which is deferred to the end of the
// frame.
class SceneObject final : public Object {
public:
    ~SceneObject() override;

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool value);

    // True from the moment Destroy was called on it or an ancestor until it is gone.
    bool IsDestroying() const { return destroying; }

    SceneObject* Parent() const { return parent; }
    std::size_t ChildCount() const { return children.size(); }
    SceneObject* Child(std::size_t i) const { return children[i].get(); }
    std::size_t SiblingIndex() const;
    // The child with this name, or a path of names separated by '/'.
    SceneObject* Find(std::string_view path) const;
    // Names from the top of the scene down to this object, separated by '/'.
    std::string Path() const;

    RectTransform& Rect() { return rect; }
    const RectTransform& Rect() const { return rect; }

    bool KeepAcrossLoads() const { return keepAcrossLoads; }
    Engine& GetEngine() const { return *engine; }

    template <class T, class... Args> T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component), true);
        return raw;
    }
    // Adds a component without running its lifecycle; the template loader uses it and runs
    // the lifecycle once the whole tree is built.
    Component* AttachDeferred(std::unique_ptr<Component> component);

    std::size_t ComponentCount() const { return components.size(); }
    Component* ComponentAt(std::size_t i) const { return components[i].get(); }
    // The roles of all its components together (Component::Roles).
    std::uint32_t ComponentRoles() const { return componentRoles; }
    // The first component with all of `roles`, or null.
    Component* ComponentWithRoles(std::uint32_t roles) const {
        if ((componentRoles & roles) != roles) return nullptr;
        for (const auto& c : components)
            if ((c->Roles() & roles) == roles) return c.get();
        return nullptr;
    }

    // First component of class or interface T on this object.
    template <class T> T* GetComponent() const {
        for (const auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // First component of class or interface T on this object, then its descendants (depth first).
    template <class T> T* GetComponentInChildren(bool includeInactive = true) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (const auto& child : children)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = true) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (const auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (const auto& child : children)
            child->GetComponentsInChildren(out, includeInactive);
    }

private:
    friend class Engine;
    explicit SceneObject(Engine& engine, std::string name) : engine(&engine), name(std::move(name)) {}
    void Attach(std::unique_ptr<Component> component, bool runLifecycle);

    Engine* engine;
    std::string name;
    bool activeSelf = true;
    bool destroying = false;
    bool keepAcrossLoads = false;
    SceneObject* parent = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children;
    std::vector<std::unique_ptr<Component>> components;
    std::uint32_t componentRoles = 0;
    RectTransform rect;
};

} // namespace tw
