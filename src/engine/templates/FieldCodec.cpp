/*
 * Turns template JSON into C++ values and back for the settings of components. The Read functions
 * and the readers in detail store their result only once the whole input is accepted, and on
 * refusal return false with a message. References are resolved through the TemplateScope instead,
 * either at once or by a callback that runs when the object is created. The ComponentRefOps,
 * ComponentRefListOps and EnumOps functions hold the logic that does not depend on the concrete
 * type and reach the rest through their virtual functions. The block at the end ties the plain
 * types to FieldOps.
 */
#include "engine/templates/FieldCodec.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "engine/system/NumberText.h"
#include "engine/system/Resources.h"

namespace tw {

namespace {

// Gives -1 for anything that is not a hex digit, so that a bad character can be told from the
// digit 0. 'b' gives 1 + 10 = 11.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// ---- the plain codecs ----

bool FieldCodec<Ease>::Read(const Json& j, Ease& v, std::string& e) {
    if (!j.is_string()) {
        e = "expected an easing name";
        return false;
    }
    const auto& s = j.get_ref<const std::string&>();
    if (auto ease = ParseEase(s)) {
        v = *ease;
        return true;
    }
    e = "unknown easing '" + s + "' (one of: linear, easeOutQuad, easeOutExpo, easeOutSine, easeInSine)";
    return false;
}

bool FieldCodec<TemplateRef>::Read(const Json& j, TemplateRef& v, std::string& e) {
    // Null stands for "no template" and is what Write produces for an empty reference, so the two
    // round-trip.
    if (j.is_null()) {
        v = TemplateRef();
        return true;
    }
    // The string test has to come first: get_ref throws on a JSON value of another type. Only the
    // form of the name is judged here; whether the template exists is left to Check.
    if (!j.is_string() || !Resources::IsValidPath(j.get_ref<const std::string&>())) {
        e = "expected a template name, got " + detail::Describe(j);
        return false;
    }
    v = TemplateRef(j.get<std::string>());
    return true;
}

bool FieldCodec<TemplateRef>::Check(const TemplateRef& v, TemplateScope&, std::string& e) {
    // An empty reference is a valid setting and passes without a lookup.
    if (v.Empty() || Resources::TemplateExists(v.Name())) return true;
    e = "no template '" + v.Name() + "'";
    return false;
}

bool FieldCodec<AssetRef>::Read(const Json& j, AssetRef& v, std::string& e) {
    if (j.is_null()) {
        v = AssetRef();
        return true;
    }
    // As with templates, this settles only that the text is a well-formed path. A path to an asset
    // that is absent passes here and is refused by Check.
    if (!j.is_string() || !Resources::IsValidPath(j.get_ref<const std::string&>())) {
        e = "expected an asset path, got " + detail::Describe(j);
        return false;
    }
    v = AssetRef(j.get<std::string>());
    return true;
}

bool FieldCodec<AssetRef>::Check(const AssetRef& v, TemplateScope&, std::string& e) {
    if (v.Empty() || Resources::Exists(v.Path())) return true;
    e = "no asset '" + v.Path() + "'";
    return false;
}

// ---- references to objects ----

bool FieldCodec<Ref<SceneObject>>::Apply(Ref<SceneObject>& ref, const Json& j, TemplateScope& scope,
                                         std::string& e) {
    // Resolving gives a node id and not a pointer, because the object need not exist yet. Success
    // without a node means that the reference stays empty.
    std::optional<TemplateScope::NodeId> node;
    if (!detail::ResolveObject(j, scope, node, e)) return false;
    // Comes after the resolve, so a refused value leaves the old reference alone, and before the
    // callback is registered, so the reference is null until the object is created.
    ref.Reset();
    // The member lives in a component on the heap, so its address holds until the objects exist.
    if (node) scope.WhenCreated(*node, [&ref](SceneObject& o) { ref.Reset(&o); });
    return true;
}

bool FieldCodec<std::vector<Ref<SceneObject>>>::Apply(std::vector<Ref<SceneObject>>& refs, const Json& j,
                                                      TemplateScope& scope, std::string& e) {
    if (!j.is_array()) {
        e = "expected a list of object paths";
        return false;
    }
    // Gives the list its final length before any callback is registered. The callbacks write to
    // refs[i] later, so the list must not be moved away or made shorter before they have run.
    refs.assign(j.size(), Ref<SceneObject>());
    for (std::size_t i = 0; i < j.size(); ++i) {
        std::optional<TemplateScope::NodeId> node;
        std::string sub;
        if (!detail::ResolveObject(j[i], scope, node, sub)) {
            e = "[" + std::to_string(i) + "]: " + sub;
            return false;
        }
        // Captures the list and the index, not the element. An entry without a node stays null and
        // keeps its place, so later entries do not shift.
        if (node) scope.WhenCreated(*node, [&refs, i](SceneObject& o) { refs[i].Reset(&o); });
    }
    return true;
}

Json FieldCodec<std::vector<Ref<SceneObject>>>::Write(const std::vector<Ref<SceneObject>>& refs) {
    Json a = Json::array();
    for (const auto& r : refs)
        a.push_back(detail::ObjectRefJson(r.Get()));
    return a;
}

namespace detail {

// ---- references to components ----

FieldKind ComponentRefOps::Kind() const {
    return FieldKind::Component;
}
std::string ComponentRefOps::Name() const {
    return "reference to " + DisplayName(Target());
}
FieldPass ComponentRefOps::Pass() const {
    return FieldPass::References;
}

bool ComponentRefOps::Apply(void* value, const Json& j, TemplateScope& scope, std::string& e) const {
    Component* target = nullptr;
    // Passes the type test of the derived class on to the resolver, which itself knows nothing of
    // U. For ComponentRefOpsOf<U> this is a dynamic_cast, so an interface matches as well as a
    // class.
    const auto accepts = [this](const Component& x) { return Accepts(x); };
    if (!ResolveComponent(j, scope, accepts, DisplayName(Target()), target, e)) return false;
    // Unlike object references, the target is a live pointer already, which is why Pass asks for
    // the References pass. A null target clears the reference.
    Set(value, target);
    return true;
}

Json ComponentRefOps::Write(const void* value) const {
    return ComponentRefJson(Get(value));
}

FieldKind ComponentRefListOps::Kind() const {
    return FieldKind::List;
}
std::string ComponentRefListOps::Name() const {
    return "list of " + DisplayName(Target());
}
FieldPass ComponentRefListOps::Pass() const {
    return FieldPass::References;
}

bool ComponentRefListOps::Apply(void* value, const Json& j, TemplateScope& scope, std::string& e) const {
    if (!j.is_array()) {
        e = "expected a list of component references";
        return false;
    }
    // Targets are gathered here first and handed over in one go, so a bad entry at any position
    // leaves the member as it was.
    std::vector<Component*> targets;
    targets.reserve(j.size());
    const auto accepts = [this](const Component& x) { return Accepts(x); };
    for (std::size_t i = 0; i < j.size(); ++i) {
        Component* target = nullptr;
        std::string sub;
        if (!ResolveComponent(j[i], scope, accepts, DisplayName(Target()), target, sub)) {
            e = "[" + std::to_string(i) + "]: " + sub;
            return false;
        }
        // Null targets are kept too, so that positions in the list match those in the JSON.
        targets.push_back(target);
    }
    Assign(value, targets);
    return true;
}

Json ComponentRefListOps::Write(const void* value) const {
    Json a = Json::array();
    for (const Component* c : Targets(value))
        a.push_back(ComponentRefJson(c));
    return a;
}

// ---- enums ----

FieldKind EnumOps::Kind() const {
    return FieldKind::Enum;
}
FieldPass EnumOps::Pass() const {
    return FieldPass::Values;
}

bool EnumOps::Read(const Json& j, void* value, std::string& e) const {
    // Handled apart from an unknown name, since the message for that would end in an empty list of
    // choices.
    if (Count() == 0) {
        e = "enum " + Name() + " has no registered names";
        return false;
    }
    if (!j.is_string()) {
        e = "expected a name of " + Name();
        return false;
    }
    const auto& s = j.get_ref<const std::string&>();
    std::string names;
    // The first match wins if a name was registered twice. The list of names grows along the way
    // and is complete only when no entry matched, which is the one case that uses it.
    for (std::size_t i = 0; i < Count(); ++i) {
        if (NameAt(i) == s) {
            Set(value, i);
            return true;
        }
        names += (names.empty() ? "" : ", ") + NameAt(i);
    }
    e = "unknown value '" + s + "' of " + Name() + " (one of: " + names + ")";
    return false;
}

// Names need no objects to be looked up, so the scope is unused and the values pass is early
// enough.
bool EnumOps::Apply(void* value, const Json& j, TemplateScope&, std::string& e) const {
    return Read(j, value, e);
}

Json EnumOps::Write(const void* value) const {
    // If two names share a value, the one registered first is written. A value without a name
    // falls through to its number.
    for (std::size_t i = 0; i < Count(); ++i)
        if (Is(value, i)) return NameAt(i);
    return Raw(value);
}

// ---- readers and writers ----

std::string Describe(const Json& j) {
    std::string s = j.dump();
    // Keeps the result within 60 bytes: a text of 61 is cut to 57 plus the three dots.
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return s;
}

bool ReadBool(const Json& j, bool& out, std::string& error) {
    if (!j.is_boolean()) {
        error = "expected true or false, got " + Describe(j);
        return false;
    }
    out = j.get<bool>();
    return true;
}

bool ReadInt(const Json& j, int& out, std::string& error) {
    // Has to be tested before is_number_integer, which is true for unsigned numbers as well. Read
    // as int64, 18446744073709551615 would turn into -1 and be accepted. A number written as 3.0
    // is a float to the JSON library and matches neither branch.
    if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
            out = static_cast<int>(v);
            return true;
        }
    } else if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        // Both bounds matter: a Json built from a signed C++ integer lands here even when it is
        // positive.
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
            out = static_cast<int>(v);
            return true;
        }
    }
    error = "expected a whole number in the range of int, got " + Describe(j);
    return false;
}

bool ReadFloat(const Json& j, float& out, std::string& error) {
    if (j.is_number()) {
        const double v = j.get<double>();
        // The range is tested as double before narrowing, because converting a double beyond the
        // float range is undefined. 1e39 is refused, for example. Whole numbers are accepted.
        if (std::isfinite(v) && std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max())) {
            out = static_cast<float>(v);
            return true;
        }
    }
    error = "expected a number, got " + Describe(j);
    return false;
}

bool ReadString(const Json& j, std::string& out, std::string& error) {
    if (!j.is_string()) {
        error = "expected a string, got " + Describe(j);
        return false;
    }
    out = j.get<std::string>();
    return true;
}

bool ReadColor(const Json& j, Color& out, std::string& error) {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Alpha starts at 1, so the six-digit form gives an opaque colour.
            float channels[4] = {0.f, 0.f, 0.f, 1.f};
            bool ok = true;
            // i steps over pairs of digits, offset by one for the '#'. In "#FF8000", i = 2 reads
            // '8' and '0', giving 128 / 255, about 0.502, for channel 1. The loop ends at i = 6
            // for seven characters and at i = 8 for nine, so s[i + 2] stays inside the string.
            for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
                const int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
                if (hi < 0 || lo < 0)
                    ok = false;
                else
                    channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.f;
            }
            if (ok) {
                out = {channels[0], channels[1], channels[2], channels[3]};
                return true;
            }
        }
    } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float channels[4] = {0.f, 0.f, 0.f, 1.f};
        bool ok = true;
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number())
                ok = false;
            else {
                const double v = j[i].get<double>();
                // Written as a negated range so that NaN, which fails every comparison, is refused
                // too. Channels are fractions: [255, 0, 0] is not accepted.
                if (!(v >= 0.0 && v <= 1.0))
                    ok = false;
                else
                    channels[i] = static_cast<float>(v);
            }
        }
        if (ok) {
            out = {channels[0], channels[1], channels[2], channels[3]};
            return true;
        }
    }
    error = "expected a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] in 0..1), got " + Describe(j);
    return false;
}

bool ReadVec2(const Json& j, Vec2& out, std::string& error) {
    if (j.is_array() && j.size() == 2) {
        float x = 0.f, y = 0.f;
        // The messages for single coordinates are dropped, since the one below shows the whole
        // value. The locals keep `out` unchanged when only the second coordinate is bad.
        std::string ignored;
        if (ReadFloat(j[0], x, ignored) && ReadFloat(j[1], y, ignored)) {
            out = {x, y};
            return true;
        }
    }
    error = "expected [x, y], got " + Describe(j);
    return false;
}

Json FloatJson(float value) {
    // JSON has no notation for infinity or NaN, so they become null.
    if (!std::isfinite(value)) return nullptr;
    return ShortestDecimal(value);
}

Json ColorJson(Color value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string s = "#";
    for (float c : {value.r, value.g, value.b, value.a}) {
        // Rounds to the nearest step: 0.5 gives 127.5, then 128, written as "80". The clamp keeps
        // the byte in 0..255, without which the digit lookups could run past the table. Alpha is
        // written even when it is 1, so opaque red is "#FF0000FF".
        const auto byte = static_cast<int>(std::lround(Clamp01(c) * 255.f));
        s += digits[byte >> 4];
        s += digits[byte & 15];
    }
    return s;
}

Json Vec2Json(Vec2 value) {
    return Json::array({FloatJson(value.x), FloatJson(value.y)});
}

Json ObjectRefJson(const SceneObject* object) {
    return object ? Json(object->Path()) : Json(nullptr);
}

Json ComponentRefJson(const Component* component) {
    // A component without an owner has no path to be found by, so it is written like a missing
    // one.
    if (!component || !component->Owner()) return nullptr;
    // The braces form a JSON object because each inner pair starts with a string. typeid of the
    // dereferenced pointer gives the concrete class, even when the setting refers to an interface.
    return Json{{"path", component->Owner()->Path()}, {"class", DisplayName(typeid(*component))}};
}

Json EventJson(const Event& event) {
    Json a = Json::array();
    for (const auto& name : event.BindingNames())
        a.push_back(name);
    return a;
}

} // namespace detail

// ---- the plain types behind FieldOps, made once here ----

#define TW_FIELD_OPS(...)                                                                                    \
    const FieldOps& FieldOpsOf<__VA_ARGS__>::Get() {                                                         \
        return detail::CodecOpsOf<__VA_ARGS__>();                                                            \
    }
// Each line defines the Get that FieldOps.h declares for that type. A type declared there but left
// out here still compiles, and fails at link time once its Get is used.
TW_FIELD_OPS(bool)
TW_FIELD_OPS(int)
TW_FIELD_OPS(float)
TW_FIELD_OPS(std::string)
TW_FIELD_OPS(Color)
TW_FIELD_OPS(Vec2)
TW_FIELD_OPS(Ease)
TW_FIELD_OPS(TemplateRef)
TW_FIELD_OPS(AssetRef)
TW_FIELD_OPS(Event)
TW_FIELD_OPS(Ref<SceneObject>)
TW_FIELD_OPS(std::vector<Ref<SceneObject>>)
TW_FIELD_OPS(std::vector<int>)
TW_FIELD_OPS(std::vector<float>)
TW_FIELD_OPS(std::vector<std::string>)
TW_FIELD_OPS(std::vector<Color>)
TW_FIELD_OPS(std::vector<Vec2>)
TW_FIELD_OPS(std::vector<TemplateRef>)
TW_FIELD_OPS(std::vector<AssetRef>)
#undef TW_FIELD_OPS

} // namespace tw
