#pragma once

#include <concepts>
#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Ease.h"
#include "engine/scene/Event.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/system/Log.h"
#include "engine/system/Math.h"
#include "engine/system/TypeName.h"
#include "engine/templates/AssetRef.h"
#include "engine/templates/TemplateRef.h"

namespace tw {

using Json = nlohmann::json;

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

// Names of an enum's values, for settings of that type (Registry::Enum fills it).
template <class E> struct EnumNames { static inline std::vector<std::pair<std::string, E>> table; };

namespace detail {
bool ReadBool(const Json& j, bool& out, std::string& error);
bool ReadInt(const Json& j, int& out, std::string& error);
bool ReadFloat(const Json& j, float& out, std::string& error);
bool ReadString(const Json& j, std::string& out, std::string& error);
bool ReadColor(const Json& j, Color& out, std::string& error);
bool ReadVec2(const Json& j, Vec2& out, std::string& error);
// The shortest decimal that reads back as the same float (0.92f is written 0.92).
Json FloatJson(float value);
Json ColorJson(Color value);
Json Vec2Json(Vec2 value);
// A JSON value shortened for messages.
std::string Describe(const Json& j);
// The name a class is registered under, else its C++ name; messages use it.
std::string DisplayName(const std::type_info& type);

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
Json ObjectRefJson(const SceneObject* object);
Json ComponentRefJson(const Component* component);
Json EventJson(const Event& event);
void WarnArgumentGone(const Event::Binding& binding);

template <class T> T* CastTo(Component& c) {
    // Callers have checked the class (the component came from this class's factory or
    // passed ClassInfo::IsInstance), so the plain cast is safe for component classes.
    if constexpr (std::is_base_of_v<Component, T>)
        return static_cast<T*>(&c);
    else
        return dynamic_cast<T*>(&c);
}

template <class V> struct RefTarget {};
template <class T> struct RefTarget<Ref<T>> { using type = T; };
template <class V>
concept IsRef = requires {
    typename RefTarget<V>::type;
};
template <class V> struct RefListTarget {};
template <class T> struct RefListTarget<std::vector<Ref<T>>> { using type = T; };
template <class V>
concept IsRefList = requires {
    typename RefListTarget<V>::type;
};
template <class> inline constexpr bool ALWAYS_FALSE = false;
} // namespace detail

// How a setting of type V is read from template JSON and written back. Specialise it for a
// type of your own (see AnimationClip.h); an optional
//   static bool Check(const V&, TemplateScope&, std::string& error)
// runs after all objects exist, for settings that name other objects.
template <class V> struct FieldCodec;

template <> struct FieldCodec<bool> {
    static constexpr FieldKind kind = FieldKind::Bool;
    static std::string Name() { return "bool"; }
    static bool Read(const Json& j, bool& v, std::string& e) { return detail::ReadBool(j, v, e); }
    static Json Write(const bool& v) { return v; }
};
template <> struct FieldCodec<int> {
    static constexpr FieldKind kind = FieldKind::Int;
    static std::string Name() { return "int"; }
    static bool Read(const Json& j, int& v, std::string& e) { return detail::ReadInt(j, v, e); }
    static Json Write(const int& v) { return v; }
};
template <> struct FieldCodec<float> {
    static constexpr FieldKind kind = FieldKind::Float;
    static std::string Name() { return "float"; }
    static bool Read(const Json& j, float& v, std::string& e) { return detail::ReadFloat(j, v, e); }
    static Json Write(const float& v) { return detail::FloatJson(v); }
};
template <> struct FieldCodec<std::string> {
    static constexpr FieldKind kind = FieldKind::String;
    static std::string Name() { return "string"; }
    static bool Read(const Json& j, std::string& v, std::string& e) { return detail::ReadString(j, v, e); }
    static Json Write(const std::string& v) { return v; }
};
template <> struct FieldCodec<Color> {
    static constexpr FieldKind kind = FieldKind::Color;
    static std::string Name() { return "Color"; }
    static bool Read(const Json& j, Color& v, std::string& e) { return detail::ReadColor(j, v, e); }
    static Json Write(const Color& v) { return detail::ColorJson(v); }
};
template <> struct FieldCodec<Vec2> {
    static constexpr FieldKind kind = FieldKind::Vec2;
    static std::string Name() { return "Vec2"; }
    static bool Read(const Json& j, Vec2& v, std::string& e) { return detail::ReadVec2(j, v, e); }
    static Json Write(const Vec2& v) { return detail::Vec2Json(v); }
};
template <> struct FieldCodec<Ease> {
    static constexpr FieldKind kind = FieldKind::Enum;
    static std::string Name() { return "easing"; }
    static bool Read(const Json& j, Ease& v, std::string& e);
    static Json Write(const Ease& v) { return std::string(ToString(v)); }
};
template <> struct FieldCodec<TemplateRef> {
    static constexpr FieldKind kind = FieldKind::Template;
    static std::string Name() { return "template"; }
    static bool Read(const Json& j, TemplateRef& v, std::string& e);
    static Json Write(const TemplateRef& v) { return v.Empty() ? Json(nullptr) : Json(v.Name()); }
    static bool Check(const TemplateRef& v, TemplateScope& scope, std::string& e);
};
template <> struct FieldCodec<AssetRef> {
    static constexpr FieldKind kind = FieldKind::Asset;
    static std::string Name() { return "asset"; }
    static bool Read(const Json& j, AssetRef& v, std::string& e);
    static Json Write(const AssetRef& v) { return v.Empty() ? Json(nullptr) : Json(v.Path()); }
    static bool Check(const AssetRef& v, TemplateScope& scope, std::string& e);
};

// Enums by the names given to Registry::Enum.
template <class E>
requires std::is_enum_v<E>
struct FieldCodec<E> {
    static constexpr FieldKind kind = FieldKind::Enum;
    static std::string Name() { return TypeName<E>(); }
    static bool Read(const Json& j, E& v, std::string& e) {
        const auto& table = EnumNames<E>::table;
        if (table.empty()) {
            e = "enum " + Name() + " has no registered names";
            return false;
        }
        if (!j.is_string()) {
            e = "expected a name of " + Name();
            return false;
        }
        const auto& s = j.get_ref<const std::string&>();
        std::string names;
        for (const auto& [name, value] : table) {
            if (name == s) {
                v = value;
                return true;
            }
            names += (names.empty() ? "" : ", ") + name;
        }
        e = "unknown value '" + s + "' of " + Name() + " (one of: " + names + ")";
        return false;
    }
    static Json Write(const E& v) {
        for (const auto& [name, value] : EnumNames<E>::table)
            if (value == v) return name;
        return static_cast<long long>(v);
    }
};

template <class V>
concept HasFieldCheck = requires(const V& v, TemplateScope& s, std::string& e) {
    { FieldCodec<V>::Check(v, s, e) } -> std::same_as<bool>;
};

template <class V> struct FieldCodec<std::vector<V>> {
    static constexpr FieldKind kind = FieldKind::List;
    static std::string Name() { return "list of " + FieldCodec<V>::Name(); }
    static bool Read(const Json& j, std::vector<V>& out, std::string& e) {
        if (!j.is_array()) {
            e = "expected a list of " + FieldCodec<V>::Name();
            return false;
        }
        std::vector<V> values;
        values.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            V v{};
            std::string sub;
            if (!FieldCodec<V>::Read(j[i], v, sub)) {
                e = "[" + std::to_string(i) + "]: " + sub;
                return false;
            }
            values.push_back(std::move(v));
        }
        out = std::move(values);
        return true;
    }
    static Json Write(const std::vector<V>& values) {
        Json a = Json::array();
        for (const auto& v : values)
            a.push_back(FieldCodec<V>::Write(v));
        return a;
    }
    static bool Check(const std::vector<V>& values, TemplateScope& s,
                      std::string& e) requires HasFieldCheck<V> {
        for (std::size_t i = 0; i < values.size(); ++i) {
            std::string sub;
            if (!FieldCodec<V>::Check(values[i], s, sub)) {
                e = "[" + std::to_string(i) + "]: " + sub;
                return false;
            }
        }
        return true;
    }
};

namespace detail {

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
    if constexpr (k == ArgKind::Bool) {
        bool v = false;
        if (!ReadBool(arg, v, e)) return false;
        b.argument = v;
    } else if constexpr (k == ArgKind::Int) {
        int v = 0;
        if (!ReadInt(arg, v, e)) return false;
        b.argument = v;
    } else if constexpr (k == ArgKind::Float) {
        float v = 0.f;
        if (!ReadFloat(arg, v, e)) return false;
        b.argument = v;
    } else if constexpr (k == ArgKind::String) {
        std::string v;
        if (!ReadString(arg, v, e)) return false;
        b.argument = std::move(v);
    } else if constexpr (k == ArgKind::Object || k == ArgKind::RectTransform) {
        std::optional<TemplateScope::NodeId> node;
        if (!ResolveObject(arg, scope, node, e)) return false;
        if (!node) {
            e = "the argument must name an object";
            return false;
        }
        b.argument = Ref<SceneObject>();
        Event::Binding* binding = &b; // lives on the heap, in its event
        scope.WhenCreated(*node, [binding](SceneObject& o) { binding->argument = Ref<SceneObject>(&o); });
    } else {
        using U = std::remove_pointer_t<std::remove_cvref_t<A>>;
        Component* c = nullptr;
        const auto accepts = [](const Component& x) { return dynamic_cast<const U*>(&x) != nullptr; };
        if (!ResolveComponent(arg, scope, accepts, DisplayName(typeid(U)), c, e)) return false;
        if (!c) {
            e = "the argument must name a component";
            return false;
        }
        b.argument = Ref<Component>(c);
    }
    return true;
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

// Registers the settings and handlers of class T; returned by Registry::Class.
//
//   Registry::Class<QuickGameUI>("QuickGameUI")
//       .Field("questionText", &QuickGameUI::questionText)
//       .Field("gameSummaryPrefab", &QuickGameUI::gameSummaryPrefab)
//       .Handler("OnBackButtonPressed", &QuickGameUI::OnBackButtonPressed);
//
// Settings are plain members of type bool, int, float, std::string, Color, Vec2, Ease, an enum
// with Registry::Enum names, Ref<SceneObject>, Ref<C> for a component class or interface C,
// std::vector of those, TemplateRef, AssetRef, Event, or a type with a FieldCodec. Handlers are
// methods with no argument or one (see detail::ArgKindOf); their result is ignored.
template <class T> class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo* info) : info(info) {}

    template <class B, class V> ClassBuilder& Field(std::string name, V B::*member);
    template <class B, class R> ClassBuilder& Handler(std::string name, R (B::*method)());
    template <class B, class R, class A> ClassBuilder& Handler(std::string name, R (B::*method)(A));
    // Takes over the settings and handlers registered for base class B (register B first).
    template <class B> ClassBuilder& Base();

    ClassInfo& Info() const { return *info; }

private:
    ClassInfo* info;
};

// The registry of component classes: each class registers once, at start-up (the app calls
// the registration functions of each module before loading anything), with its name, its
// factory, its template settings and its bindable handlers.
class Registry {
public:
    // Registers T under `name` (or returns the registration made before). T is a component
    // class (created by templates when it can be default-constructed and is not abstract) or
    // an interface that bindings and references may name.
    template <class T> static ClassBuilder<T> Class(std::string name) {
        static_assert(std::is_polymorphic_v<T>, "registered classes are components or interfaces");
        std::function<std::unique_ptr<Component>()> factory;
        if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T> &&
                      std::is_default_constructible_v<T>)
            factory = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        return ClassBuilder<T>(
            Register(std::move(name), typeid(T), std::move(factory),
                     [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }));
    }

    // Names the values of an enum for settings of that type.
    template <class E> static void Enum(std::initializer_list<std::pair<std::string_view, E>> names) {
        static_assert(std::is_enum_v<E>);
        auto& table = EnumNames<E>::table;
        table.clear();
        for (const auto& [name, value] : names)
            table.emplace_back(std::string(name), value);
    }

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

// ---- ClassBuilder ----

template <class T>
template <class B, class V>
ClassBuilder<T>& ClassBuilder<T>::Field(std::string name, V B::*member) {
    static_assert(std::is_base_of_v<Component, T>, "settings belong to component classes");
    static_assert(std::is_base_of_v<B, T>, "the member belongs to this class or a base of it");
    FieldInfo f;
    f.name = std::move(name);
    if constexpr (std::is_same_v<V, Ref<SceneObject>>) {
        f.kind = FieldKind::Object;
        f.typeName = "object";
        f.pass = FieldPass::References;
        f.apply = [member](Component& c, const Json& j, TemplateScope& s, std::string& e) {
            std::optional<TemplateScope::NodeId> node;
            if (!detail::ResolveObject(j, s, node, e)) return false;
            T* self = static_cast<T*>(&c);
            (self->*member).Reset();
            if (node) s.WhenCreated(*node, [self, member](SceneObject& o) { (self->*member).Reset(&o); });
            return true;
        };
        f.toJson = [member](const Component& c) {
            return detail::ObjectRefJson((static_cast<const T&>(c).*member).Get());
        };
    } else if constexpr (detail::IsRef<V>) {
        using U = typename detail::RefTarget<V>::type;
        f.kind = FieldKind::Component;
        f.typeName = "reference to " + detail::DisplayName(typeid(U));
        f.pass = FieldPass::References;
        f.apply = [member](Component& c, const Json& j, TemplateScope& s, std::string& e) {
            Component* target = nullptr;
            const auto accepts = [](const Component& x) { return dynamic_cast<const U*>(&x) != nullptr; };
            if (!detail::ResolveComponent(j, s, accepts, detail::DisplayName(typeid(U)), target, e))
                return false;
            (static_cast<T&>(c).*member).Reset(target ? dynamic_cast<U*>(target) : nullptr);
            return true;
        };
        f.toJson = [member](const Component& c) {
            return detail::ComponentRefJson(
                dynamic_cast<const Component*>((static_cast<const T&>(c).*member).Get()));
        };
    } else if constexpr (detail::IsRefList<V>) {
        using U = typename detail::RefListTarget<V>::type;
        f.kind = FieldKind::List;
        f.pass = FieldPass::References;
        if constexpr (std::is_same_v<U, SceneObject>) {
            f.typeName = "list of objects";
            f.apply = [member](Component& c, const Json& j, TemplateScope& s, std::string& e) {
                if (!j.is_array()) {
                    e = "expected a list of object paths";
                    return false;
                }
                T* self = static_cast<T*>(&c);
                (self->*member).assign(j.size(), Ref<SceneObject>());
                for (std::size_t i = 0; i < j.size(); ++i) {
                    std::optional<TemplateScope::NodeId> node;
                    std::string sub;
                    if (!detail::ResolveObject(j[i], s, node, sub)) {
                        e = "[" + std::to_string(i) + "]: " + sub;
                        return false;
                    }
                    if (node)
                        s.WhenCreated(*node,
                                      [self, member, i](SceneObject& o) { (self->*member)[i].Reset(&o); });
                }
                return true;
            };
            f.toJson = [member](const Component& c) {
                Json a = Json::array();
                for (const auto& r : static_cast<const T&>(c).*member)
                    a.push_back(detail::ObjectRefJson(r.Get()));
                return a;
            };
        } else {
            f.typeName = "list of " + detail::DisplayName(typeid(U));
            f.apply = [member](Component& c, const Json& j, TemplateScope& s, std::string& e) {
                if (!j.is_array()) {
                    e = "expected a list of component references";
                    return false;
                }
                V refs;
                refs.reserve(j.size());
                const auto accepts = [](const Component& x) { return dynamic_cast<const U*>(&x) != nullptr; };
                for (std::size_t i = 0; i < j.size(); ++i) {
                    Component* target = nullptr;
                    std::string sub;
                    if (!detail::ResolveComponent(j[i], s, accepts, detail::DisplayName(typeid(U)), target,
                                                  sub)) {
                        e = "[" + std::to_string(i) + "]: " + sub;
                        return false;
                    }
                    refs.emplace_back(target ? dynamic_cast<U*>(target) : nullptr);
                }
                static_cast<T&>(c).*member = std::move(refs);
                return true;
            };
            f.toJson = [member](const Component& c) {
                Json a = Json::array();
                for (const auto& r : static_cast<const T&>(c).*member)
                    a.push_back(detail::ComponentRefJson(dynamic_cast<const Component*>(r.Get())));
                return a;
            };
        }
    } else if constexpr (std::is_same_v<V, Event>) {
        f.kind = FieldKind::Event;
        f.typeName = "event";
        f.pass = FieldPass::Events;
        f.apply = [member](Component& c, const Json& j, TemplateScope& s, std::string& e) {
            return detail::ApplyEvent(static_cast<T&>(c).*member, j, s, e);
        };
        f.toJson = [member](const Component& c) {
            return detail::EventJson(static_cast<const T&>(c).*member);
        };
        f.event = [member](const Component& c) -> const Event* {
            return &(static_cast<const T&>(c).*member);
        };
    } else {
        using Codec = FieldCodec<V>;
        f.kind = Codec::kind;
        f.typeName = Codec::Name();
        if constexpr (HasFieldCheck<V>) {
            f.pass = FieldPass::References;
            f.apply = [member](Component& c, const Json& j, TemplateScope& s, std::string& e) {
                V value{};
                if (!Codec::Read(j, value, e) || !Codec::Check(value, s, e)) return false;
                static_cast<T&>(c).*member = std::move(value);
                return true;
            };
        } else {
            f.apply = [member](Component& c, const Json& j, TemplateScope&, std::string& e) {
                V value{};
                if (!Codec::Read(j, value, e)) return false;
                static_cast<T&>(c).*member = std::move(value);
                return true;
            };
        }
        f.toJson = [member](const Component& c) { return Codec::Write(static_cast<const T&>(c).*member); };
        if constexpr (std::is_same_v<V, float>)
            f.floatValue = [member](Component& c) -> float* { return &(static_cast<T&>(c).*member); };
    }
    info->AddField(std::move(f));
    return *this;
}

template <class T>
template <class B, class R>
ClassBuilder<T>& ClassBuilder<T>::Handler(std::string name, R (B::*method)()) {
    static_assert(std::is_base_of_v<B, T> || std::is_same_v<B, T>,
                  "the method belongs to this class or a base");
    HandlerInfo h;
    h.name = std::move(name);
    h.argKind = ArgKind::None;
    h.call = [method](Component& c) {
        if (T* t = detail::CastTo<T>(c)) (void)(t->*method)();
    };
    h.bind = [method](Event::Binding& b, const Json* arg, TemplateScope&, std::string& e) {
        if (arg) {
            e = "handler '" + b.handlerName + "' takes no argument";
            return false;
        }
        b.argument = std::monostate{};
        b.call = [method](Component& c, const Event::Binding&) {
            if (T* t = detail::CastTo<T>(c)) (void)(t->*method)();
        };
        return true;
    };
    info->AddHandler(std::move(h));
    return *this;
}

template <class T>
template <class B, class R, class A>
ClassBuilder<T>& ClassBuilder<T>::Handler(std::string name, R (B::*method)(A)) {
    static_assert(std::is_base_of_v<B, T> || std::is_same_v<B, T>,
                  "the method belongs to this class or a base");
    HandlerInfo h;
    h.name = std::move(name);
    h.argKind = detail::ArgKindOf<A>();
    h.argType = detail::ArgTypeName<A>();
    h.bind = [method](Event::Binding& b, const Json* arg, TemplateScope& s, std::string& e) {
        if (!arg) {
            e = "handler '" + b.handlerName + "' needs an argument (" + detail::ArgTypeName<A>() + ")";
            return false;
        }
        if (!detail::BindArgument<A>(b, *arg, s, e)) {
            e = "argument of '" + b.handlerName + "': " + e;
            return false;
        }
        b.call = [method](Component& c, const Event::Binding& binding) {
            T* t = detail::CastTo<T>(c);
            if (!t) return;
            detail::WithArgument<A>(binding, [&](auto&& value) { (void)(t->*method)(value); });
        };
        return true;
    };
    info->AddHandler(std::move(h));
    return *this;
}

template <class T> template <class B> ClassBuilder<T>& ClassBuilder<T>::Base() {
    static_assert(std::is_base_of_v<B, T>, "B is a base of this class");
    const ClassInfo* base = Registry::Find(typeid(B));
    if (!base) {
        Log::Error("[Registry] " + info->Name() + ": base class " + TypeName<B>() + " is not registered yet");
        return *this;
    }
    // The base's entries cast to B, which is valid for every T.
    for (const FieldInfo& f : base->Fields())
        info->AddField(f);
    for (const HandlerInfo& h : base->Handlers())
        info->AddHandler(h);
    return *this;
}

} // namespace tw
