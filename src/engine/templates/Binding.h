#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Registry.h"

namespace tw {

// What a setting can see while a template is being instanced: the template's objects (by
// index, root first) and their components, before any of them is in the scene. The template
// loader implements it.
class TemplateScope {
public:
    using NodeId = std::size_t;
    virtual ~TemplateScope() = default;

    virtual NodeId Root() const = 0;
    // The object the component being set up lives on.
    virtual NodeId Self() const = 0;
    // The object at a '/'-separated path of names below `from` ("" is `from` itself). Sets
    // `error` (naming the missing or ambiguous name) and yields nullopt when there is none.
    virtual std::optional<NodeId> Find(NodeId from, std::string_view path, std::string& error) const = 0;
    // Its path from the template's root, root name first, for messages.
    virtual std::string PathOf(NodeId node) const = 0;
    // Its components, created but not yet attached to anything.
    virtual std::span<Component* const> Components(NodeId node) const = 0;
    // Runs `assign` with the node's scene object once the objects exist (never, when the
    // template is only being checked or is refused).
    virtual void WhenCreated(NodeId node, std::function<void(SceneObject&)> assign) = 0;
};

namespace detail {

// An object reference: a path from the template root, or null for none.
bool ResolveObject(const Json& j, TemplateScope& scope, std::optional<TemplateScope::NodeId>& node,
                   std::string& error);
// A component reference: "path" (the first component there that `accepts` takes) or
// {"path": ..., "class": ...} (the first of that registered class), or null for none.
bool ResolveComponent(const Json& j, TemplateScope& scope,
                      const std::function<bool(const Component&)>& accepts, std::string_view wanted,
                      Component*& out, std::string& error);
// Appends the bindings of a template's event setting (a list of {"target", "class",
// "handler", "arg"}).
bool ApplyEvent(Event& event, const Json& j, TemplateScope& scope, std::string& error);
void WarnArgumentGone(const Event::Binding& binding);

// Reads a binding's fixed argument for a handler whose argument is of kind `kind` (any kind
// but Component).
bool BindPlainArgument(ArgKind kind, Event::Binding& b, const Json& arg, TemplateScope& scope,
                       std::string& e);
// Reads a binding's fixed argument naming a component that `accepts` takes.
bool BindComponentArgument(Event::Binding& b, const Json& arg, TemplateScope& scope,
                           const std::function<bool(const Component&)>& accepts, std::string_view wanted,
                           std::string& e);

template <class> inline constexpr bool ALWAYS_FALSE = false;

template <class U> bool IsA(const Component& c) {
    return dynamic_cast<const U*>(&c) != nullptr;
}

template <class A> constexpr ArgKind ArgKindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_same_v<D, int>)
        return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
        return ArgKind::String;
    else if constexpr (std::is_same_v<D, SceneObject*>)
        return ArgKind::Object;
    else if constexpr (std::is_same_v<D, RectTransform*> || std::is_same_v<D, RectTransform>)
        return ArgKind::RectTransform;
    else if constexpr (std::is_pointer_v<D> && std::is_polymorphic_v<std::remove_pointer_t<D>>)
        return ArgKind::Component;
    else
        static_assert(ALWAYS_FALSE<A>, "a handler argument is bool, int, float, a string, SceneObject*, "
                                       "RectTransform* or & or a pointer to a component or interface");
}

template <class A> std::string ArgTypeName() {
    constexpr ArgKind k = ArgKindOf<A>();
    if constexpr (k == ArgKind::Bool)
        return "bool";
    else if constexpr (k == ArgKind::Int)
        return "int";
    else if constexpr (k == ArgKind::Float)
        return "float";
    else if constexpr (k == ArgKind::String)
        return "string";
    else if constexpr (k == ArgKind::Object)
        return "object";
    else if constexpr (k == ArgKind::RectTransform)
        return "RectTransform";
    else
        return DisplayName(typeid(std::remove_pointer_t<std::remove_cvref_t<A>>));
}

// Reads a binding's fixed argument for a handler taking A.
template <class A>
bool BindArgument(Event::Binding& b, const Json& arg, TemplateScope& scope, std::string& e) {
    constexpr ArgKind k = ArgKindOf<A>();
    if constexpr (k == ArgKind::Component) {
        using U = std::remove_pointer_t<std::remove_cvref_t<A>>;
        return BindComponentArgument(b, arg, scope, IsA<U>, DisplayName(typeid(U)), e);
    } else {
        return BindPlainArgument(k, b, arg, scope, e);
    }
}

// Calls `fn` with the binding's fixed argument as an A; skips (with a warning) when the
// argument's object or component is gone.
template <class A, class F> void WithArgument(const Event::Binding& b, F&& fn) {
    constexpr ArgKind k = ArgKindOf<A>();
    if constexpr (k == ArgKind::Bool)
        fn(std::get<bool>(b.argument));
    else if constexpr (k == ArgKind::Int)
        fn(std::get<int>(b.argument));
    else if constexpr (k == ArgKind::Float)
        fn(std::get<float>(b.argument));
    else if constexpr (k == ArgKind::String)
        fn(std::get<std::string>(b.argument));
    else if constexpr (k == ArgKind::Object || k == ArgKind::RectTransform) {
        SceneObject* o = std::get<Ref<SceneObject>>(b.argument).Get();
        if (!o) return WarnArgumentGone(b);
        if constexpr (k == ArgKind::Object)
            fn(o);
        else if constexpr (std::is_pointer_v<std::remove_cvref_t<A>>)
            fn(&o->Rect());
        else
            fn(o->Rect());
    } else {
        using U = std::remove_pointer_t<std::remove_cvref_t<A>>;
        Component* c = std::get<Ref<Component>>(b.argument).Get();
        U* u = c ? dynamic_cast<U*>(c) : nullptr;
        if (!u) return WarnArgumentGone(b);
        fn(u);
    }
}

} // namespace detail

} // namespace tw
