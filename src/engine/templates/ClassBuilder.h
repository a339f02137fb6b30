#pragma once

#include <concepts>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/system/Log.h"
#include "engine/system/TypeName.h"
#include "engine/templates/Binding.h"
#include "engine/templates/FieldOps.h"
#include "engine/templates/Registry.h"

// What a component's BindMethods uses to put its class in the registry: Registry::Class<T>()
// with the settings and handlers of T, and Registry::Enum for enums that settings use. This
// header sees no JSON: the codecs of the settings' types are reached through FieldOps.h.

namespace tw {

namespace detail {

template <class T> T* CastTo(Component& c) {
    // Callers have checked the class (the component came from this class's factory or
    // passed ClassInfo::IsInstance), so the plain cast is safe for component classes.
    if constexpr (std::is_base_of_v<Component, T>)
        return static_cast<T*>(&c);
    else
        return dynamic_cast<T*>(&c);
}

// A setting named `name` whose value `member` finds in a component, read and written by `ops`.
FieldInfo MakeField(std::string name, const FieldOps& ops, std::function<void*(Component&)> member);
// A handler without an argument that runs `call` on a component of the class.
HandlerInfo MakeHandler(std::string name, std::function<void(Component&)> call);
// A handler with an argument of kind `kind`, named `argType()` in messages: `read` takes a
// binding's fixed argument, `call` runs the handler on a component with it.
using ArgumentReader = bool (*)(Event::Binding& b, const Json& arg, TemplateScope& scope, std::string& e);
HandlerInfo MakeHandler(std::string name, ArgKind kind, std::string (*argType)(), ArgumentReader read,
                        Event::Call call);

template <class V>
concept HasFieldOps = requires {
    { FieldOpsOf<V>::Get() } -> std::convertible_to<const FieldOps&>;
};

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
// std::vector of those, TemplateRef, AssetRef, Event, or a type with a FieldCodec. A setting
// whose type has a codec of its own (and a list of enums, or of bools) needs that codec where it
// is registered: the header that specialises it, or FieldCodec.h (see FieldOps.h). Handlers
// are methods with no argument or one (see detail::ArgKindOf); their result is ignored.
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

template <class T> ClassBuilder<T> Registry::Class(std::string name) {
    static_assert(std::is_polymorphic_v<T>, "registered classes are components or interfaces");
    std::function<std::unique_ptr<Component>()> factory;
    if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T> &&
                  std::is_default_constructible_v<T>)
        factory = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    return ClassBuilder<T>(Register(std::move(name), typeid(T), std::move(factory), [](const Component& c) {
        return dynamic_cast<const T*>(&c) != nullptr;
    }));
}

template <class E> void Registry::Enum(std::initializer_list<std::pair<std::string_view, E>> names) {
    static_assert(std::is_enum_v<E>);
    auto& table = EnumNames<E>::table;
    table.clear();
    for (const auto& [name, value] : names)
        table.emplace_back(std::string(name), value);
}

template <class T>
template <class B, class V>
ClassBuilder<T>& ClassBuilder<T>::Field(std::string name, V B::*member) {
    static_assert(std::is_base_of_v<Component, T>, "settings belong to component classes");
    static_assert(std::is_base_of_v<B, T>, "the member belongs to this class or a base of it");
    static_assert(detail::HasFieldOps<V>, "no codec for this setting's type here: include the header that "
                                          "specialises its FieldCodec (engine/templates/FieldCodec.h for "
                                          "lists of other types)");
    if constexpr (detail::HasFieldOps<V>) {
        FieldInfo f =
            detail::MakeField(std::move(name), FieldOpsOf<V>::Get(),
                              [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); });
        if constexpr (std::is_same_v<V, float>)
            f.floatValue = [member](Component& c) -> float* { return &(static_cast<T&>(c).*member); };
        if constexpr (std::is_same_v<V, Event>)
            f.event = [member](const Component& c) -> const Event* {
                return &(static_cast<const T&>(c).*member);
            };
        info->AddField(std::move(f));
    }
    return *this;
}

template <class T>
template <class B, class R>
ClassBuilder<T>& ClassBuilder<T>::Handler(std::string name, R (B::*method)()) {
    static_assert(std::is_base_of_v<B, T> || std::is_same_v<B, T>,
                  "the method belongs to this class or a base");
    info->AddHandler(detail::MakeHandler(std::move(name), [method](Component& c) {
        if (T* t = detail::CastTo<T>(c)) (void)(t->*method)();
    }));
    return *this;
}

template <class T>
template <class B, class R, class A>
ClassBuilder<T>& ClassBuilder<T>::Handler(std::string name, R (B::*method)(A)) {
    static_assert(std::is_base_of_v<B, T> || std::is_same_v<B, T>,
                  "the method belongs to this class or a base");
    info->AddHandler(detail::MakeHandler(
        std::move(name), detail::ArgKindOf<A>(), &detail::ArgTypeName<A>, &detail::BindArgument<A>,
        [method](Component& c, const Event::Binding& binding) {
            T* t = detail::CastTo<T>(c);
            if (!t) return;
            detail::WithArgument<A>(binding, [&](auto&& value) { (void)(t->*method)(value); });
        }));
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
