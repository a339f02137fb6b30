#include "engine/templates/Registry.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <unordered_map>

#include "engine/system/Resources.h"
#include "engine/system/NumberText.h"

namespace tw {

namespace {

struct Store {
    std::deque<ClassInfo> classes; // registration order; a deque keeps pointers stable
    std::map<std::string, ClassInfo*, std::less<>> byName;
    std::unordered_map<std::type_index, ClassInfo*> byType;
    std::deque<ClassInfo> rejected; // refused registrations, so that their builder calls stay harmless
};

Store& TheStore() {
    static Store store;
    return store;
}

std::string JoinNames(const auto& entries) {
    std::string out;
    for (const auto& e : entries)
        out += (out.empty() ? "" : ", ") + e.name;
    return out.empty() ? "none" : out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string_view ToString(FieldKind kind) {
    switch (kind) {
    case FieldKind::Bool:
        return "bool";
    case FieldKind::Int:
        return "int";
    case FieldKind::Float:
        return "float";
    case FieldKind::String:
        return "string";
    case FieldKind::Color:
        return "Color";
    case FieldKind::Vec2:
        return "Vec2";
    case FieldKind::Enum:
        return "enum";
    case FieldKind::Object:
        return "object";
    case FieldKind::Component:
        return "component";
    case FieldKind::List:
        return "list";
    case FieldKind::Template:
        return "template";
    case FieldKind::Asset:
        return "asset";
    case FieldKind::Event:
        return "event";
    case FieldKind::Custom:
        return "custom";
    }
    return "custom";
}

// ---- ClassInfo ----

const FieldInfo* ClassInfo::FindField(std::string_view fieldName) const {
    for (const auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

const HandlerInfo* ClassInfo::FindHandler(std::string_view handlerName) const {
    for (const auto& h : handlers)
        if (h.name == handlerName) return &h;
    return nullptr;
}

std::string ClassInfo::FieldNames() const {
    return JoinNames(fields);
}
std::string ClassInfo::HandlerNames() const {
    return JoinNames(handlers);
}

void ClassInfo::AddField(FieldInfo field) {
    for (auto& f : fields)
        if (f.name == field.name) {
            f = std::move(field);
            return;
        }
    fields.push_back(std::move(field));
}

void ClassInfo::AddHandler(HandlerInfo handler) {
    for (auto& h : handlers)
        if (h.name == handler.name) {
            h = std::move(handler);
            return;
        }
    handlers.push_back(std::move(handler));
}

// ---- Registry ----

ClassInfo* Registry::Register(std::string name, std::type_index type,
                              std::function<std::unique_ptr<Component>()> factory,
                              std::function<bool(const Component&)> isInstance) {
    Store& store = TheStore();
    auto byType = store.byType.find(type);
    auto byName = store.byName.find(name);
    if (byType != store.byType.end() && byType->second->Name() == name) return byType->second;
    if (byType != store.byType.end() || byName != store.byName.end() || name.empty()) {
        const std::string why = byType != store.byType.end()
                                    ? "the class is registered already as '" + byType->second->Name() + "'"
                                : name.empty() ? std::string("a class needs a name")
                                               : std::string("the name belongs to another class");
        Log::Error("[Registry] refused to register '" + name + "': " + why);
        return &store.rejected.emplace_back(std::move(name), type, std::move(factory), std::move(isInstance));
    }
    ClassInfo& info = store.classes.emplace_back(name, type, std::move(factory), std::move(isInstance));
    store.byName.emplace(std::move(name), &info);
    store.byType.emplace(type, &info);
    return &info;
}

const ClassInfo* Registry::Find(std::string_view name) {
    const Store& store = TheStore();
    auto it = store.byName.find(name);
    return it == store.byName.end() ? nullptr : it->second;
}

const ClassInfo* Registry::Find(std::type_index type) {
    const Store& store = TheStore();
    auto it = store.byType.find(type);
    return it == store.byType.end() ? nullptr : it->second;
}

const ClassInfo* Registry::Find(const Component& component) {
    return Find(std::type_index(typeid(component)));
}

std::vector<const ClassInfo*> Registry::Classes() {
    std::vector<const ClassInfo*> out;
    for (const ClassInfo& c : TheStore().classes)
        out.push_back(&c);
    return out;
}

Json Registry::ToJson(const Component& component) {
    Json out = Json::object();
    const ClassInfo* info = Find(component);
    if (!info) return out;
    for (const FieldInfo& f : info->Fields())
        if (f.toJson) out[f.name] = f.toJson(component);
    return out;
}

const HandlerInfo* Registry::FindHandler(const Component& component, std::string_view name) {
    const ClassInfo* own = Find(component);
    if (own)
        if (const HandlerInfo* h = own->FindHandler(name); h && h->argKind == ArgKind::None) return h;
    for (const ClassInfo& c : TheStore().classes) {
        if (&c == own || !c.IsInstance(component)) continue;
        if (const HandlerInfo* h = c.FindHandler(name); h && h->argKind == ArgKind::None) return h;
    }
    return nullptr;
}

bool Registry::CallHandler(SceneObject& object, std::string_view name) {
    if (object.IsDestroying()) return false;
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* c = object.ComponentAt(i);
        if (const HandlerInfo* h = FindHandler(*c, name)) {
            h->call(*c);
            return true;
        }
    }
    return false;
}

// ---- codecs ----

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
    if (j.is_null()) {
        v = TemplateRef();
        return true;
    }
    if (!j.is_string() || !Resources::IsValidPath(j.get_ref<const std::string&>())) {
        e = "expected a template name, got " + detail::Describe(j);
        return false;
    }
    v = TemplateRef(j.get<std::string>());
    return true;
}

bool FieldCodec<TemplateRef>::Check(const TemplateRef& v, TemplateScope&, std::string& e) {
    if (v.Empty() || Resources::TemplateExists(v.Name())) return true;
    e = "no template '" + v.Name() + "'";
    return false;
}

bool FieldCodec<AssetRef>::Read(const Json& j, AssetRef& v, std::string& e) {
    if (j.is_null()) {
        v = AssetRef();
        return true;
    }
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

namespace detail {

std::string DisplayName(const std::type_info& type) {
    if (const ClassInfo* info = Registry::Find(std::type_index(type))) return info->Name();
    return TypeName(type);
}

std::string Describe(const Json& j) {
    std::string s = j.dump();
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
    if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
            out = static_cast<int>(v);
            return true;
        }
    } else if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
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
            float channels[4] = {0.f, 0.f, 0.f, 1.f};
            bool ok = true;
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
    if (!std::isfinite(value)) return nullptr;
    return ShortestDecimal(value);
}

Json ColorJson(Color value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string s = "#";
    for (float c : {value.r, value.g, value.b, value.a}) {
        const auto byte = static_cast<int>(std::lround(Clamp01(c) * 255.f));
        s += digits[byte >> 4];
        s += digits[byte & 15];
    }
    return s;
}

Json Vec2Json(Vec2 value) {
    return Json::array({FloatJson(value.x), FloatJson(value.y)});
}

bool ResolveObject(const Json& j, TemplateScope& scope, std::optional<TemplateScope::NodeId>& node,
                   std::string& error) {
    node.reset();
    if (j.is_null()) return true;
    if (!j.is_string()) {
        error = "expected an object path, got " + Describe(j);
        return false;
    }
    node = scope.Find(scope.Root(), j.get_ref<const std::string&>(), error);
    return node.has_value();
}

bool ResolveComponent(const Json& j, TemplateScope& scope,
                      const std::function<bool(const Component&)>& accepts, std::string_view wanted,
                      Component*& out, std::string& error) {
    out = nullptr;
    if (j.is_null()) return true;
    std::string path;
    const ClassInfo* cls = nullptr;
    if (j.is_string()) {
        path = j.get<std::string>();
    } else if (j.is_object()) {
        for (const auto& [key, value] : j.items()) {
            if (key == "path" && value.is_string())
                path = value.get<std::string>();
            else if (key == "class" && value.is_string()) {
                cls = Registry::Find(value.get_ref<const std::string&>());
                if (!cls) {
                    error = "class '" + value.get<std::string>() + "' is not registered";
                    return false;
                }
            } else {
                error = "unknown key '" + key + "' in a component reference (keys: path, class)";
                return false;
            }
        }
        if (!j.contains("path")) {
            error = "a component reference needs a \"path\"";
            return false;
        }
    } else {
        error = "expected a component reference (a path, or {\"path\", \"class\"}), got " + Describe(j);
        return false;
    }
    const auto node = scope.Find(scope.Root(), path, error);
    if (!node) return false;
    for (Component* c : scope.Components(*node))
        if ((!cls || cls->IsInstance(*c)) && accepts(*c)) {
            out = c;
            return true;
        }
    error = "no component " + (cls ? cls->Name() : std::string(wanted)) + " on '" + scope.PathOf(*node) + "'";
    if (cls) error += " that is a " + std::string(wanted);
    return false;
}

bool ApplyEvent(Event& event, const Json& j, TemplateScope& scope, std::string& error) {
    if (j.is_null()) return true;
    if (!j.is_array()) {
        error = "expected a list of bindings, got " + Describe(j);
        return false;
    }
    for (std::size_t i = 0; i < j.size(); ++i) {
        const Json& entry = j[i];
        const std::string at = "binding [" + std::to_string(i) + "]: ";
        if (!entry.is_object()) {
            error = at + "expected {\"target\", \"class\", \"handler\", \"arg\"}, got " + Describe(entry);
            return false;
        }
        std::string target, className, handlerName;
        const Json* arg = nullptr;
        for (const auto& [key, value] : entry.items()) {
            std::string* slot = key == "target"    ? &target
                                : key == "class"   ? &className
                                : key == "handler" ? &handlerName
                                                   : nullptr;
            if (key == "arg")
                arg = &value;
            else if (!slot) {
                error = at + "unknown key '" + key + "' (keys: target, class, handler, arg)";
                return false;
            } else if (!value.is_string()) {
                error = at + "\"" + key + "\" must be a string";
                return false;
            } else {
                *slot = value.get<std::string>();
            }
        }
        if (className.empty() || handlerName.empty()) {
            error = at + "a binding needs \"class\" and \"handler\"";
            return false;
        }
        std::string sub;
        const auto node = scope.Find(scope.Root(), target, sub);
        if (!node) {
            error = at + sub;
            return false;
        }
        const ClassInfo* cls = Registry::Find(className);
        if (!cls) {
            error = at + "class '" + className + "' is not registered";
            return false;
        }
        const HandlerInfo* handler = cls->FindHandler(handlerName);
        if (!handler) {
            error = at + "'" + className + "' has no handler '" + handlerName +
                    "' (its handlers: " + cls->HandlerNames() + ")";
            return false;
        }
        Component* component = nullptr;
        for (Component* c : scope.Components(*node))
            if (cls->IsInstance(*c)) {
                component = c;
                break;
            }
        if (!component) {
            error = at + "no component " + className + " on '" + scope.PathOf(*node) + "'";
            return false;
        }
        auto binding = std::make_unique<Event::Binding>();
        binding->target.Reset(component);
        binding->className = cls->Name();
        binding->handlerName = handler->name;
        if (!handler->bind(*binding, arg, scope, sub)) {
            error = at + sub;
            return false;
        }
        event.AddBinding(std::move(binding));
    }
    return true;
}

Json ObjectRefJson(const SceneObject* object) {
    return object ? Json(object->Path()) : Json(nullptr);
}

Json ComponentRefJson(const Component* component) {
    if (!component || !component->Owner()) return nullptr;
    return Json{{"path", component->Owner()->Path()}, {"class", DisplayName(typeid(*component))}};
}

Json EventJson(const Event& event) {
    Json a = Json::array();
    for (const auto& name : event.BindingNames())
        a.push_back(name);
    return a;
}

void WarnArgumentGone(const Event::Binding& binding) {
    Log::Warning("[Event] " + binding.className + "." + binding.handlerName +
                 " skipped: the object its argument named is gone");
}

} // namespace detail

} // namespace tw
