#include "engine/templates/Registry.h"

#include <map>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/scene/SceneObject.h"
#include "engine/system/Log.h"
#include "engine/system/TypeName.h"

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

namespace detail {

std::string DisplayName(const std::type_info& type) {
    if (const ClassInfo* info = Registry::Find(std::type_index(type))) return info->Name();
    return TypeName(type);
}

} // namespace detail

} // namespace tw
