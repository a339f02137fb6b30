#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"

namespace tw {

using Json = nlohmann::json;

class TemplateScope;                   // Binding.h
template <class T> class ClassBuilder; // ClassBuilder.h

// The class table: every component class (and every interface or base class that templates
// may name) with its name, its factory, its template settings and its bindable handlers.
// Components fill it through the builder (ClassBuilder.h); the template loader, the scene dump
// and the script runner read it.

enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Color,
    Vec2,
    Enum,
    Object,
    Component,
    List,
    Template,
    Asset,
    Event,
    Custom
};
std::string_view ToString(FieldKind kind);

// The loader applies settings in passes: plain values, then references between objects (and
// settings whose checks look at other objects), then event bindings.
enum class FieldPass { Values, References, Events };

// One registered setting of a component class.
struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Custom;
    std::string typeName; // for messages: "float", "reference to Animator", "list of string"
    FieldPass pass = FieldPass::Values;
    // Sets the member from template JSON; false with `error` set when the value is refused.
    std::function<bool(Component&, const Json&, TemplateScope&, std::string& error)> apply;
    // The member as JSON (references as scene paths, events as "Class.Handler" names).
    std::function<Json(const Component&)> toJson;
    // Float settings: the member itself (animators drive "alpha" through it).
    std::function<float*(Component&)> floatValue;
    // Event settings: the event.
    std::function<const Event*(const Component&)> event;
};

// What a handler takes (see detail::ArgKindOf in Binding.h).
enum class ArgKind { None, Bool, Int, Float, String, Object, RectTransform, Component };

// One registered handler: a public method with no argument or one, that template bindings
// (and animators' end-of-clip calls) may name.
struct HandlerInfo {
    std::string name;
    ArgKind argKind = ArgKind::None;
    std::string argType; // for messages; empty without an argument
    // Completes a binding to this handler from the binding's "arg" (null when it has none).
    std::function<bool(Event::Binding&, const Json* arg, TemplateScope&, std::string& error)> bind;
    // Handlers without an argument: calls it on a component of the class.
    std::function<void(Component&)> call;
};

// A registered class (a component class, or an interface or base class that bindings may
// name).
class ClassInfo {
public:
    ClassInfo(std::string name, std::type_index type, std::function<std::unique_ptr<Component>()> factory,
              std::function<bool(const Component&)> isInstance)
        : name(std::move(name)), type(type), factory(std::move(factory)), isInstance(std::move(isInstance)) {}

    const std::string& Name() const { return name; }
    std::type_index Type() const { return type; }
    // Interfaces and abstract classes cannot be created; templates cannot place them.
    bool CanCreate() const { return static_cast<bool>(factory); }
    std::unique_ptr<Component> Create() const { return factory ? factory() : nullptr; }
    // The component is of this class or derives from it.
    bool IsInstance(const Component& c) const { return isInstance(c); }

    const std::deque<FieldInfo>& Fields() const { return fields; }
    const std::deque<HandlerInfo>& Handlers() const { return handlers; }
    const FieldInfo* FindField(std::string_view fieldName) const;
    const HandlerInfo* FindHandler(std::string_view handlerName) const;
    // "A, B, C", for messages.
    std::string FieldNames() const;
    std::string HandlerNames() const;

    // Replaces a field or handler of the same name (so registering twice is harmless).
    void AddField(FieldInfo field);
    void AddHandler(HandlerInfo handler);

private:
    std::string name;
    std::type_index type;
    std::function<std::unique_ptr<Component>()> factory;
    std::function<bool(const Component&)> isInstance;
    // Deques: pointers to entries stay valid while more are registered.
    std::deque<FieldInfo> fields;
    std::deque<HandlerInfo> handlers;
};

// The registry of component classes: each class registers once, at start-up (the app calls
// the registration functions of each module before loading anything), with its name, its
// factory, its template settings and its bindable handlers.
class Registry {
public:
    // Registers T under `name` (or returns the registration made before). T is a component
    // class (created by templates when it can be default-constructed and is not abstract) or
    // an interface that bindings and references may name. Defined in ClassBuilder.h.
    template <class T> static ClassBuilder<T> Class(std::string name);

    // Names the values of an enum for settings of that type. Defined in ClassBuilder.h.
    template <class E> static void Enum(std::initializer_list<std::pair<std::string_view, E>> names);

    static const ClassInfo* Find(std::string_view name);
    static const ClassInfo* Find(std::type_index type);
    // The registration of the component's own class; null when that class is not registered.
    static const ClassInfo* Find(const Component& component);
    // Every registered class, in registration order.
    static std::vector<const ClassInfo*> Classes();

    // The registered settings of a component as a JSON object ({} when its class is not
    // registered), for scene dumps and the script runner.
    static Json ToJson(const Component& component);

    // The handler `name` without an argument that `component` offers: one of its own class,
    // else of another registered class it is an instance of (a base or an interface).
    static const HandlerInfo* FindHandler(const Component& component, std::string_view name);
    // Calls handler `name` (without an argument) on the first component of `object` that has
    // it. False when none has or the object is being destroyed.
    static bool CallHandler(SceneObject& object, std::string_view name);

private:
    static ClassInfo* Register(std::string name, std::type_index type,
                               std::function<std::unique_ptr<Component>()> factory,
                               std::function<bool(const Component&)> isInstance);
};

namespace detail {
// The name a class is registered under, else its C++ name; messages use it.
std::string DisplayName(const std::type_info& type);
} // namespace detail

} // namespace tw
