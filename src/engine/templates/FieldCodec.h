/*
 * Defines, for each supported type, a FieldCodec that converts between JSON and a member of that
 * type, and the adapter that puts a codec behind FieldOps. Codecs come in two shapes: those with
 * Read produce a fresh value that may then be checked, and those with Apply change the member in
 * place. CodecOps finds out at compile time which shape it has, and derives the loading pass from
 * that unless the codec names one. Enums and component references go the other way round: their
 * codecs forward to the FieldOps objects built in FieldOps.h, so both routes share one
 * implementation.
 */
#pragma once

#include <concepts>
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Ease.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/system/Math.h"
#include "engine/system/TypeName.h"
#include "engine/templates/AssetRef.h"
#include "engine/templates/Binding.h"
#include "engine/templates/FieldOps.h"
#include "engine/templates/Registry.h"
#include "engine/templates/TemplateRef.h"

namespace tw {

namespace detail {
// This and the readers below return false with `error` set when the value is refused, and then
// leave `out` unchanged. The numbers 0 and 1 do not count as booleans.
bool ReadBool(const Json& j, bool& out, std::string& error);
// Refuses numbers with a fraction or exponent, even 3.0, and those outside the range of int.
bool ReadInt(const Json& j, int& out, std::string& error);
bool ReadFloat(const Json& j, float& out, std::string& error);
bool ReadString(const Json& j, std::string& out, std::string& error);
// Accepts "#RRGGBB", "#RRGGBBAA" or an array of three or four fractions in 0..1; alpha is 1 when
// left out.
bool ReadColor(const Json& j, Color& out, std::string& error);
bool ReadVec2(const Json& j, Vec2& out, std::string& error);
// The shortest decimal that reads back as the same float (0.92f is written 0.92).
Json FloatJson(float value);
// Gives "#RRGGBBAA" with eight bits per channel, so finer steps and values outside 0..1 do not
// survive a round trip.
Json ColorJson(Color value);
Json Vec2Json(Vec2 value);
// A JSON value shortened for messages.
std::string Describe(const Json& j);

Json ObjectRefJson(const SceneObject* object);
// Gives {"path", "class"}, or null for no component or one without an owner.
Json ComponentRefJson(const Component* component);
Json EventJson(const Event& event);
} // namespace detail

// How a setting of type V is read from template JSON and written back. Specialise it for a
// type of your own (see AnimationClip.h):
//
//   static constexpr FieldKind kind;
//   static std::string Name();                                  // for messages
//   static bool Read(const Json&, V&, std::string& error);      // into a fresh V
//   static Json Write(const V&);
//
// and optionally
//
//   static bool Check(const V&, TemplateScope&, std::string& error)
//
// which runs after all objects exist, for settings that name other objects. Settings that
// are resolved in place (references, events) have instead
//
//   static bool Apply(V&, const Json&, TemplateScope&, std::string& error);
//
// and say in `static constexpr FieldPass pass` when the loader applies them.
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
    // Goes through FloatJson because a float put straight into JSON is widened to double, and
    // 0.92f would show up as about 0.9200000167.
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
// A full specialisation is chosen ahead of the enum codec below, so easing names come from
// ParseEase and ToString, not from Registry::Enum.
template <> struct FieldCodec<Ease> {
    static constexpr FieldKind kind = FieldKind::Enum;
    static std::string Name() { return "easing"; }
    static bool Read(const Json& j, Ease& v, std::string& e);
    static Json Write(const Ease& v) { return std::string(ToString(v)); }
};
// Read judges only the form of the name and Check looks the template up. Having a Check is also
// what moves this setting, and lists of it, to the References pass.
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
    // Because this codec has Read and Write, a list of enums needs no code of its own and works
    // through the general list codec below.
    static constexpr FieldKind kind = FieldKind::Enum;
    static std::string Name() { return TypeName<E>(); }
    // Get returns EnumOps here, not plain FieldOps, which is what makes Read callable without a
    // TemplateScope.
    static bool Read(const Json& j, E& v, std::string& e) { return FieldOpsOf<E>::Get().Read(j, &v, e); }
    static Json Write(const E& v) { return FieldOpsOf<E>::Get().Write(&v); }
};

// An object of the template: its path from the root, or null.
template <> struct FieldCodec<Ref<SceneObject>> {
    static constexpr FieldKind kind = FieldKind::Object;
    // There is no Read: a reference cannot be made from JSON alone, so the member itself is handed
    // to Apply, which may fill it later through a callback.
    static constexpr FieldPass pass = FieldPass::References;
    static std::string Name() { return "object"; }
    static bool Apply(Ref<SceneObject>& ref, const Json& j, TemplateScope& scope, std::string& e);
    static Json Write(const Ref<SceneObject>& ref) { return detail::ObjectRefJson(ref.Get()); }
};

// A component or interface U of the template: "path" or {"path", "class"}, or null.
template <class U> struct FieldCodec<Ref<U>> {
    static constexpr FieldKind kind = FieldKind::Component;
    static constexpr FieldPass pass = FieldPass::References;
    static std::string Name() { return FieldOpsOf<Ref<U>>::Get().Name(); }
    static bool Apply(Ref<U>& ref, const Json& j, TemplateScope& scope, std::string& e) {
        // FieldOpsOf<Ref<U>> is built on ComponentRefOpsOf and not on this codec, so the
        // forwarding does not go in circles.
        return FieldOpsOf<Ref<U>>::Get().Apply(&ref, j, scope, e);
    }
    static Json Write(const Ref<U>& ref) { return FieldOpsOf<Ref<U>>::Get().Write(&ref); }
};

// Needed as a full specialisation, since otherwise the codec for lists of component references
// below would match.
template <> struct FieldCodec<std::vector<Ref<SceneObject>>> {
    static constexpr FieldKind kind = FieldKind::List;
    static constexpr FieldPass pass = FieldPass::References;
    static std::string Name() { return "list of objects"; }
    static bool Apply(std::vector<Ref<SceneObject>>& refs, const Json& j, TemplateScope& scope,
                      std::string& e);
    static Json Write(const std::vector<Ref<SceneObject>>& refs);
};

// More specialised than the general list codec, which could not be used here because it calls Read
// on the elements and references have none.
template <class U> struct FieldCodec<std::vector<Ref<U>>> {
    static constexpr FieldKind kind = FieldKind::List;
    static constexpr FieldPass pass = FieldPass::References;
    static std::string Name() { return FieldOpsOf<std::vector<Ref<U>>>::Get().Name(); }
    static bool Apply(std::vector<Ref<U>>& refs, const Json& j, TemplateScope& scope, std::string& e) {
        return FieldOpsOf<std::vector<Ref<U>>>::Get().Apply(&refs, j, scope, e);
    }
    static Json Write(const std::vector<Ref<U>>& refs) {
        return FieldOpsOf<std::vector<Ref<U>>>::Get().Write(&refs);
    }
};

// An event: a list of bindings {"target", "class", "handler", "arg"}, added to those the
// component made itself; written as "Class.Handler" names.
template <> struct FieldCodec<Event> {
    static constexpr FieldKind kind = FieldKind::Event;
    // Events have a pass of their own, apart from the one for references.
    static constexpr FieldPass pass = FieldPass::Events;
    static std::string Name() { return "event"; }
    static bool Apply(Event& event, const Json& j, TemplateScope& scope, std::string& e) {
        return detail::ApplyEvent(event, j, scope, e);
    }
    static Json Write(const Event& event) { return detail::EventJson(event); }
};

// True only if Check takes a const V and returns exactly bool; one with another return type counts
// as absent and is not called. For a list it follows the element type: true for
// std::vector<AssetRef>, false for std::vector<float>.
template <class V>
concept HasFieldCheck = requires(const V& v, TemplateScope& s, std::string& e) {
    { FieldCodec<V>::Check(v, s, e) } -> std::same_as<bool>;
};
// Decides in CodecOps whether the member is changed in place or replaced by a freshly read value.
template <class V>
concept HasFieldApply = requires(V& v, const Json& j, TemplateScope& s, std::string& e) {
    { FieldCodec<V>::Apply(v, j, s, e) } -> std::same_as<bool>;
};

template <class V> struct FieldCodec<std::vector<V>> {
    static constexpr FieldKind kind = FieldKind::List;
    static std::string Name() { return "list of " + FieldCodec<V>::Name(); }
    static bool Read(const Json& j, std::vector<V>& out, std::string& e) {
        if (!j.is_array()) {
            e = "expected a list of " + FieldCodec<V>::Name();
            return false;
        }
        // Elements collect here and replace `out` only after the last one is accepted, so a bad
        // element leaves the old list whole.
        std::vector<V> values;
        values.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            // Each element starts value-initialised, so V needs a default constructor.
            V v{};
            std::string sub;
            if (!FieldCodec<V>::Read(j[i], v, sub)) {
                // Puts the zero-based index in front of the element's message: a bad third entry
                // starts with "[2]: ". In nested lists the prefixes add up from the outside in, as
                // in "[1]: [2]: ".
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
    // The trailing requires clause removes this function when elements have no Check, so
    // HasFieldCheck is false for such a list and it stays in the Values pass.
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

// Any FieldCodec behind FieldOps.
template <class V> class CodecOps final : public FieldOps {
public:
    using Codec = FieldCodec<V>;

    FieldKind Kind() const override { return Codec::kind; }
    std::string Name() const override { return Codec::Name(); }
    // A pass named by the codec comes first. Otherwise a codec with a Check has to wait for
    // References, since the check may look at other objects, and the rest are applied with the
    // plain values.
    FieldPass Pass() const override {
        if constexpr (requires { Codec::pass; })
            return Codec::pass;
        else if constexpr (HasFieldCheck<V>)
            return FieldPass::References;
        else
            return FieldPass::Values;
    }
    bool Apply(void* value, const Json& j, TemplateScope& scope, std::string& e) const override {
        // The cast is unchecked: the caller must pass the address of a member of exactly type V.
        V& field = *static_cast<V*>(value);
        // The branch not taken is discarded at compile time, so a codec needs only Read or only
        // Apply.
        if constexpr (HasFieldApply<V>) {
            return Codec::Apply(field, j, scope, e);
        } else {
            // Reads into a separate value and moves it into the member only after Read and any
            // Check succeed. A refused setting therefore keeps what the member held before, such
            // as its default.
            V v{};
            if (!Codec::Read(j, v, e)) return false;
            if constexpr (HasFieldCheck<V>)
                if (!Codec::Check(v, scope, e)) return false;
            field = std::move(v);
            return true;
        }
    }
    Json Write(const void* value) const override { return Codec::Write(*static_cast<const V*>(value)); }
};

template <class V> const FieldOps& CodecOpsOf() {
    // One instance per V, made on the first call. It holds no state, so it can be shared by all
    // settings of that type, and the reference returned stays valid after the call.
    static const CodecOps<V> ops{};
    return ops;
}

} // namespace detail

// The general case: the type's own FieldCodec.
template <class V> struct FieldOpsOf {
    // Used for types that none of the specialisations in FieldOps.h covers, such as a list of
    // enums or a type with its own codec. FieldCodec<V> must be defined where this is
    // instantiated.
    static const FieldOps& Get() { return detail::CodecOpsOf<V>(); }
};

} // namespace tw
