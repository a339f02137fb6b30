#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ease.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/system/Math.h"
#include "engine/system/TypeName.h"
#include "engine/templates/AssetRef.h"
#include "engine/templates/Registry.h"
#include "engine/templates/TemplateRef.h"

// How the builder reaches the codec of a setting's type without seeing any JSON: FieldOpsOf<V>
// hands out the codec of V behind a small interface. The codecs themselves (FieldCodec<V>, and
// the adapter that puts any of them behind FieldOps) are in FieldCodec.h, which a component's
// own file does not include:
//
//  - the plain types (bool, int, float, std::string, Color, Vec2, Ease, TemplateRef, AssetRef,
//    Event, Ref<SceneObject>, and lists of int, float, std::string, Color, Vec2, TemplateRef,
//    AssetRef and Ref<SceneObject>) are made once, in FieldCodec.cpp;
//  - references to components and interfaces (Ref<U>, std::vector<Ref<U>>) and enums named
//    with Registry::Enum are made here, from the few lines that depend on the type; the rest
//    is in FieldCodec.cpp;
//  - any other type needs its FieldCodec to be visible where the setting is registered: the
//    header that specialises it includes FieldCodec.h (see AnimationClip.h).

namespace tw {

// How a setting of type V is read from template JSON and written back; see FieldCodec.h.
template <class V> struct FieldCodec;

// One setting type's codec, type-erased: `value` points at a member of that type.
class FieldOps {
public:
    virtual FieldKind Kind() const = 0;
    // For messages: "float", "reference to Animator", "list of string".
    virtual std::string Name() const = 0;
    virtual FieldPass Pass() const = 0;
    // Sets the value from template JSON; false with `error` set when the value is refused.
    virtual bool Apply(void* value, const Json& j, TemplateScope& scope, std::string& error) const = 0;
    virtual Json Write(const void* value) const = 0;

protected:
    // The instances are function-local statics that are never destroyed through this class.
    ~FieldOps() = default;
};

// FieldOpsOf<V>::Get(): the codec of V. Defined for the general case in FieldCodec.h.
template <class V> struct FieldOpsOf;

// Names of an enum's values, for settings of that type (Registry::Enum fills it).
template <class E> struct EnumNames { static inline std::vector<std::pair<std::string, E>> table; };

namespace detail {

// A reference to a component or an interface U; the parts that depend on U.
class ComponentRefOps : public FieldOps {
public:
    FieldKind Kind() const override;
    std::string Name() const override;
    FieldPass Pass() const override;
    bool Apply(void* value, const Json& j, TemplateScope& scope, std::string& error) const override;
    Json Write(const void* value) const override;

    virtual const std::type_info& Target() const = 0;
    virtual bool Accepts(const Component& c) const = 0;
    virtual void Set(void* ref, Component* target) const = 0;
    virtual const Component* Get(const void* ref) const = 0;

protected:
    ~ComponentRefOps() = default;
};

template <class U> class ComponentRefOpsOf final : public ComponentRefOps {
public:
    const std::type_info& Target() const override { return typeid(U); }
    bool Accepts(const Component& c) const override { return dynamic_cast<const U*>(&c) != nullptr; }
    void Set(void* ref, Component* target) const override {
        static_cast<Ref<U>*>(ref)->Reset(target ? dynamic_cast<U*>(target) : nullptr);
    }
    const Component* Get(const void* ref) const override {
        return dynamic_cast<const Component*>(static_cast<const Ref<U>*>(ref)->Get());
    }
};

// A list of references to components or interfaces U; the parts that depend on U.
class ComponentRefListOps : public FieldOps {
public:
    FieldKind Kind() const override;
    std::string Name() const override;
    FieldPass Pass() const override;
    bool Apply(void* value, const Json& j, TemplateScope& scope, std::string& error) const override;
    Json Write(const void* value) const override;

    virtual const std::type_info& Target() const = 0;
    virtual bool Accepts(const Component& c) const = 0;
    // Replaces the list with references to `targets` (null entries stay null).
    virtual void Assign(void* list, std::span<Component* const> targets) const = 0;
    virtual std::vector<const Component*> Targets(const void* list) const = 0;

protected:
    ~ComponentRefListOps() = default;
};

template <class U> class ComponentRefListOpsOf final : public ComponentRefListOps {
public:
    const std::type_info& Target() const override { return typeid(U); }
    bool Accepts(const Component& c) const override { return dynamic_cast<const U*>(&c) != nullptr; }
    void Assign(void* list, std::span<Component* const> targets) const override {
        std::vector<Ref<U>> refs;
        refs.reserve(targets.size());
        for (Component* target : targets)
            refs.emplace_back(target ? dynamic_cast<U*>(target) : nullptr);
        *static_cast<std::vector<Ref<U>>*>(list) = std::move(refs);
    }
    std::vector<const Component*> Targets(const void* list) const override {
        std::vector<const Component*> out;
        for (const auto& r : *static_cast<const std::vector<Ref<U>>*>(list))
            out.push_back(dynamic_cast<const Component*>(r.Get()));
        return out;
    }
};

// An enum read and written by the names given to Registry::Enum; the parts that depend on E.
class EnumOps : public FieldOps {
public:
    FieldKind Kind() const override;
    FieldPass Pass() const override;
    bool Apply(void* value, const Json& j, TemplateScope& scope, std::string& error) const override;
    Json Write(const void* value) const override;

    bool Read(const Json& j, void* value, std::string& error) const;
    virtual std::size_t Count() const = 0;
    virtual const std::string& NameAt(std::size_t i) const = 0;
    virtual bool Is(const void* value, std::size_t i) const = 0;
    virtual void Set(void* value, std::size_t i) const = 0;
    virtual long long Raw(const void* value) const = 0;

protected:
    ~EnumOps() = default;
};

template <class E> class EnumOpsOf final : public EnumOps {
public:
    std::string Name() const override { return TypeName<E>(); }
    std::size_t Count() const override { return EnumNames<E>::table.size(); }
    const std::string& NameAt(std::size_t i) const override { return EnumNames<E>::table[i].first; }
    bool Is(const void* value, std::size_t i) const override {
        return *static_cast<const E*>(value) == EnumNames<E>::table[i].second;
    }
    void Set(void* value, std::size_t i) const override {
        *static_cast<E*>(value) = EnumNames<E>::table[i].second;
    }
    long long Raw(const void* value) const override {
        return static_cast<long long>(*static_cast<const E*>(value));
    }
};

} // namespace detail

template <class U> struct FieldOpsOf<Ref<U>> {
    static const detail::ComponentRefOps& Get() {
        static const detail::ComponentRefOpsOf<U> ops{};
        return ops;
    }
};
template <class U> struct FieldOpsOf<std::vector<Ref<U>>> {
    static const detail::ComponentRefListOps& Get() {
        static const detail::ComponentRefListOpsOf<U> ops{};
        return ops;
    }
};
template <class E>
requires std::is_enum_v<E>
struct FieldOpsOf<E> {
    static const detail::EnumOps& Get() {
        static const detail::EnumOpsOf<E> ops{};
        return ops;
    }
};

// The plain types, made in FieldCodec.cpp.
template <> struct FieldOpsOf<bool> { static const FieldOps& Get(); };
template <> struct FieldOpsOf<int> { static const FieldOps& Get(); };
template <> struct FieldOpsOf<float> { static const FieldOps& Get(); };
template <> struct FieldOpsOf<std::string> { static const FieldOps& Get(); };
template <> struct FieldOpsOf<Color> { static const FieldOps& Get(); };
template <> struct FieldOpsOf<Vec2> { static const FieldOps& Get(); };
template <> struct FieldOpsOf<Ease> { static const FieldOps& Get(); };
template <> struct FieldOpsOf<TemplateRef> { static const FieldOps& Get(); };
template <> struct FieldOpsOf<AssetRef> { static const FieldOps& Get(); };
template <> struct FieldOpsOf<Event> { static const FieldOps& Get(); };
template <> struct FieldOpsOf<Ref<SceneObject>> { static const FieldOps& Get(); };
template <> struct FieldOpsOf<std::vector<Ref<SceneObject>>> { static const FieldOps& Get(); };
template <> struct FieldOpsOf<std::vector<int>> { static const FieldOps& Get(); };
template <> struct FieldOpsOf<std::vector<float>> { static const FieldOps& Get(); };
template <> struct FieldOpsOf<std::vector<std::string>> { static const FieldOps& Get(); };
template <> struct FieldOpsOf<std::vector<Color>> { static const FieldOps& Get(); };
template <> struct FieldOpsOf<std::vector<Vec2>> { static const FieldOps& Get(); };
template <> struct FieldOpsOf<std::vector<TemplateRef>> { static const FieldOps& Get(); };
template <> struct FieldOpsOf<std::vector<AssetRef>> { static const FieldOps& Get(); };

} // namespace tw
