#include "engine/templates/Template.h"

#include <map>
#include <utility>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/system/Log.h"
#include "engine/system/Resources.h"
#include "engine/templates/Binding.h"
#include "engine/templates/FieldCodec.h"
#include "engine/templates/Registry.h"

namespace tw {

namespace {

constexpr std::size_t NO_PARENT = static_cast<std::size_t>(-1);

struct ComponentData {
    const ClassInfo* cls = nullptr;
    bool enabled = true;
    std::vector<std::pair<const FieldInfo*, Json>> settings; // in the order of the file
};

struct Node {
    std::string name;
    std::string path; // from the root, root name first, for messages
    std::size_t parent = NO_PARENT;
    std::vector<std::size_t> children;
    bool active = true;
    RectTransform rect;
    std::vector<ComponentData> components;
};

// Builds the document in one pass, refusing what the plain DOM parser would let through:
// nesting deeper than MAX_JSON_NESTING (before anything deep is built) and duplicate keys
// (which the DOM would silently collapse to the last one).
class StrictDomSax {
public:
    Json root;
    std::string error;

    bool null() { return Put(Json(nullptr)); }
    bool boolean(bool v) { return Put(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return Put(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return Put(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string&) { return Put(Json(v)); }
    bool string(std::string& v) { return Put(Json(std::move(v))); }
    bool binary(Json::binary_t& v) { return Put(Json::binary(std::move(v))); }
    bool start_object(std::size_t) { return Deeper() && Open(Json::object()); }
    bool key(std::string& k) {
        Json& object = *open.back();
        if (object.contains(k)) {
            error = "duplicate key '" + k + "'";
            return false;
        }
        slot = &object[k];
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Deeper() && Open(Json::array()); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t, const std::string&, const Json::exception& ex) {
        error = ex.what();
        return false;
    }

private:
    // Where the next value goes: the root, the end of the open array, or the key just read.
    // An array's elements stay where they are while one of them is open (nothing is added
    // to the array until it is closed), and an object's never move.
    Json* Place(Json&& value) {
        if (open.empty()) {
            root = std::move(value);
            return &root;
        }
        Json& parent = *open.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        *slot = std::move(value);
        return slot;
    }
    bool Put(Json&& value) {
        Place(std::move(value));
        return true;
    }
    bool Open(Json&& container) {
        open.push_back(Place(std::move(container)));
        return true;
    }
    bool Close() {
        open.pop_back();
        --depth;
        return true;
    }
    bool Deeper() {
        if (++depth <= Template::MAX_JSON_NESTING) return true;
        error = "JSON nested deeper than " + std::to_string(Template::MAX_JSON_NESTING) + " levels";
        return false;
    }
    std::vector<Json*> open;
    Json* slot = nullptr;
    int depth = 0;
};

bool ReadScale(const Json& j, Vec3& out) {
    float v[3] = {1.f, 1.f, 1.f};
    std::string ignored;
    if (j.is_number()) {
        if (!detail::ReadFloat(j, v[0], ignored)) return false;
        out = {v[0], v[0], v[0]};
        return true;
    }
    if (!j.is_array() || j.size() < 2 || j.size() > 3) return false;
    for (std::size_t i = 0; i < j.size(); ++i)
        if (!detail::ReadFloat(j[i], v[i], ignored)) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

class Parser {
public:
    Parser(std::string templateName, std::vector<Node>& nodes)
        : templateName(std::move(templateName)), nodes(nodes) {}
    std::string error;

    bool Object(const Json& j, std::size_t parent, int depth, const std::string& where) {
        if (!j.is_object()) return Fail(where, "expected an object, got " + detail::Describe(j));
        if (depth > Template::MAX_DEPTH)
            return Fail(where,
                        "objects are nested deeper than " + std::to_string(Template::MAX_DEPTH) + " levels");
        Node node;
        node.parent = parent;
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string() || it->get_ref<const std::string&>().empty() ||
                it->get_ref<const std::string&>().find('/') != std::string::npos)
                return Fail(where, "\"name\" must be a non-empty string without '/'");
            node.name = it->get<std::string>();
        } else if (parent == NO_PARENT) {
            const auto slash = templateName.rfind('/');
            node.name = slash == std::string::npos ? templateName : templateName.substr(slash + 1);
        } else {
            return Fail(where, "an object needs a \"name\"");
        }
        node.path = parent == NO_PARENT ? node.name : nodes[parent].path + "/" + node.name;
        const std::size_t index = nodes.size();
        nodes.push_back(std::move(node));
        if (parent != NO_PARENT) nodes[parent].children.push_back(index);
        const std::string here = nodes[index].path;

        for (const auto& [key, value] : j.items()) {
            if (key == "name") continue;
            if (key == "active") {
                if (!value.is_boolean()) return Fail(here, "\"active\" must be true or false");
                nodes[index].active = value.get<bool>();
            } else if (key == "rect") {
                if (!ParseRect(value, nodes[index].rect, here)) return false;
            } else if (key == "components") {
                if (!value.is_array()) return Fail(here, "\"components\" must be a list");
                for (const Json& c : value)
                    if (!ParseComponent(c, index, here)) return false;
            } else if (key == "children") {
                if (!value.is_array()) return Fail(here, "\"children\" must be a list");
                for (std::size_t i = 0; i < value.size(); ++i)
                    if (!Object(value[i], index, depth + 1, here + "/children[" + std::to_string(i) + "]"))
                        return false;
            } else {
                return Fail(here,
                            "unknown key '" + key + "' (keys: name, active, rect, components, children)");
            }
        }
        return true;
    }

private:
    bool Fail(const std::string& where, const std::string& message) {
        error = "template '" + templateName + "': object '" + where + "': " + message;
        return false;
    }

    bool ParseRect(const Json& j, RectTransform& rect, const std::string& here) {
        if (!j.is_object()) return Fail(here, "\"rect\" must be an object");
        for (const auto& [key, value] : j.items()) {
            std::string e;
            Vec2* v2 = key == "anchorMin"          ? &rect.anchorMin
                       : key == "anchorMax"        ? &rect.anchorMax
                       : key == "pivot"            ? &rect.pivot
                       : key == "anchoredPosition" ? &rect.anchoredPosition
                       : key == "sizeDelta"        ? &rect.sizeDelta
                                                   : nullptr;
            if (v2) {
                if (!detail::ReadVec2(value, *v2, e)) return Fail(here, "rect." + key + ": " + e);
            } else if (key == "scale") {
                if (!ReadScale(value, rect.localScale))
                    return Fail(here, "rect.scale: expected a number, [x, y] or [x, y, z], got " +
                                          detail::Describe(value));
            } else if (key == "rotation") {
                if (!detail::ReadFloat(value, rect.localEulerAngles.z, e))
                    return Fail(here, "rect.rotation: " + e);
            } else {
                return Fail(here,
                            "rect: unknown key '" + key +
                                "' (keys: anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, scale, "
                                "rotation)");
            }
        }
        return true;
    }

    bool ParseComponent(const Json& j, std::size_t index, const std::string& here) {
        if (!j.is_object()) return Fail(here, "a component must be an object, got " + detail::Describe(j));
        auto cls = j.find("class");
        if (cls == j.end() || !cls->is_string()) return Fail(here, "a component needs a \"class\"");
        const std::string& className = cls->get_ref<const std::string&>();
        ComponentData entry;
        entry.cls = Registry::Find(className);
        if (!entry.cls) return Fail(here, "unknown component '" + className + "'");
        if (!entry.cls->CanCreate())
            return Fail(here,
                        "component '" + className + "' cannot be placed: it is an interface or abstract");
        for (const auto& [key, value] : j.items()) {
            if (key == "class") continue;
            if (key == "enabled") {
                if (!value.is_boolean())
                    return Fail(here, "component '" + className + "': \"enabled\" must be true or false");
                entry.enabled = value.get<bool>();
            } else if (key == "settings") {
                if (!value.is_object())
                    return Fail(here, "component '" + className + "': \"settings\" must be an object");
                for (const auto& [setting, v] : value.items()) {
                    const FieldInfo* field = entry.cls->FindField(setting);
                    if (!field)
                        return Fail(here, "component '" + className + "': unknown setting '" + setting +
                                              "' (its settings: " + entry.cls->FieldNames() + ")");
                    entry.settings.emplace_back(field, v);
                }
            } else {
                return Fail(here, "component '" + className + "': unknown key '" + key +
                                      "' (keys: class, enabled, settings)");
            }
        }
        nodes[index].components.push_back(std::move(entry));
        return true;
    }

    std::string templateName;
    std::vector<Node>& nodes;
};

std::map<std::string, std::shared_ptr<const Template>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<const Template>, std::less<>> cache;
    return cache;
}
std::uint64_t cacheGeneration = 0;

// Whether containers inside `j` (itself counting as one level when it is one) go more than
// `levels` deep; stops as soon as they do.
bool NestedDeeperThan(const Json& j, int levels) {
    if (!j.is_structured()) return false;
    if (levels == 0) return true;
    for (const Json& child : j)
        if (NestedDeeperThan(child, levels - 1)) return true;
    return false;
}

} // namespace

struct Template::Data {
    std::vector<Node> nodes; // the root first, every parent before its children
};

// The components of one instance, created and set up but not yet in the scene.
class Template::Staging final : public TemplateScope {
public:
    explicit Staging(const std::vector<Node>& nodes)
        : nodes(nodes), owned(nodes.size()), views(nodes.size()) {}

    NodeId Root() const override { return 0; }
    NodeId Self() const override { return self; }

    std::optional<NodeId> Find(NodeId from, std::string_view path, std::string& error) const override {
        NodeId current = from;
        if (path.empty()) return current;
        std::size_t start = 0;
        while (start <= path.size()) {
            const std::size_t slash = std::min(path.find('/', start), path.size());
            const std::string_view part = path.substr(start, slash - start);
            if (part.empty()) {
                error = "malformed path '" + std::string(path) + "'";
                return std::nullopt;
            }
            std::optional<NodeId> next;
            int matches = 0;
            for (std::size_t child : nodes[current].children)
                if (nodes[child].name == part) {
                    if (!next) next = child;
                    ++matches;
                }
            if (matches == 0) {
                error = "no object '" + std::string(part) + "' under '" + nodes[current].path + "' (path '" +
                        std::string(path) + "')";
                return std::nullopt;
            }
            if (matches > 1) {
                error = "path '" + std::string(path) + "' is ambiguous: " + std::to_string(matches) +
                        " objects under '" + nodes[current].path + "' are named '" + std::string(part) + "'";
                return std::nullopt;
            }
            current = *next;
            start = slash + 1;
        }
        return current;
    }

    std::string PathOf(NodeId node) const override { return nodes[node].path; }
    std::span<Component* const> Components(NodeId node) const override { return views[node]; }
    void WhenCreated(NodeId node, std::function<void(SceneObject&)> assign) override {
        deferred.emplace_back(node, std::move(assign));
    }

    const std::vector<Node>& nodes;
    std::vector<std::vector<std::unique_ptr<Component>>> owned;
    std::vector<std::vector<Component*>> views;
    std::vector<std::pair<NodeId, std::function<void(SceneObject&)>>> deferred;
    NodeId self = 0;
};

Template::Template() : data(std::make_unique<Data>()) {}
Template::~Template() = default;

std::size_t Template::ObjectCount() const {
    return data->nodes.size();
}

std::shared_ptr<const Template> Template::Parse(std::string_view templateName, std::string_view text,
                                                std::string* error) {
    const std::string prefix = "template '" + std::string(templateName) + "': ";
    auto fail = [&](const std::string& message) -> std::shared_ptr<const Template> {
        if (error) *error = message;
        return nullptr;
    };
    if (templateName.empty()) return fail("a template needs a name");
    if (text.size() > MAX_BYTES) return fail(prefix + "larger than " + std::to_string(MAX_BYTES) + " bytes");
    StrictDomSax sax;
    if (!Json::sax_parse(text, &sax))
        return fail(prefix + (sax.error.empty() ? "malformed JSON" : sax.error));
    return Build(templateName, sax.root, error);
}

std::shared_ptr<const Template> Template::FromDocument(std::string_view templateName, const Json& doc,
                                                       std::string* error) {
    if (templateName.empty()) {
        if (error) *error = "a template needs a name";
        return nullptr;
    }
    if (NestedDeeperThan(doc, MAX_JSON_NESTING)) {
        if (error)
            *error = "template '" + std::string(templateName) + "': JSON nested deeper than " +
                     std::to_string(MAX_JSON_NESTING) + " levels";
        return nullptr;
    }
    return Build(templateName, doc, error);
}

std::shared_ptr<const Template> Template::Build(std::string_view templateName, const Json& doc,
                                                std::string* error) {
    std::shared_ptr<Template> t(new Template());
    t->name = std::string(templateName);
    Parser parser(t->name, t->data->nodes);
    if (!parser.Object(doc, NO_PARENT, 0, "(root)")) {
        if (error) *error = parser.error;
        return nullptr;
    }
    return t;
}

std::shared_ptr<const Template> Template::Load(std::string_view templateName, std::string* error) {
    auto& cache = Cache();
    if (cacheGeneration != Resources::Generation()) {
        cache.clear();
        cacheGeneration = Resources::Generation();
    }
    if (auto it = cache.find(templateName); it != cache.end()) return it->second;
    std::string e;
    const auto text = Resources::LoadTemplateText(templateName, MAX_BYTES, e);
    if (!text) {
        if (error) *error = "template '" + std::string(templateName) + "': " + e;
        return nullptr;
    }
    auto t = Parse(templateName, *text, error);
    if (t) cache.emplace(std::string(templateName), t);
    return t;
}

void Template::ClearCache() {
    Cache().clear();
}

bool Template::Stage(Staging& staging, std::string& error) const {
    const auto& nodes = data->nodes;
    // Pass 1: every component, none attached to anything.
    for (std::size_t n = 0; n < nodes.size(); ++n)
        for (const ComponentData& entry : nodes[n].components) {
            std::unique_ptr<Component> c = entry.cls->Create();
            c->SetEnabled(entry.enabled);
            staging.views[n].push_back(c.get());
            staging.owned[n].push_back(std::move(c));
        }
    // Passes 2-4: values, references, event bindings.
    for (FieldPass pass : {FieldPass::Values, FieldPass::References, FieldPass::Events})
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            staging.self = n;
            for (std::size_t k = 0; k < nodes[n].components.size(); ++k) {
                const ComponentData& entry = nodes[n].components[k];
                for (const auto& [field, value] : entry.settings) {
                    if (field->pass != pass) continue;
                    std::string e;
                    if (!field->apply(*staging.views[n][k], value, staging, e)) {
                        error = "template '" + name + "': object '" + nodes[n].path + "': component '" +
                                entry.cls->Name() + "': setting '" + field->name + "': " + e;
                        return false;
                    }
                }
            }
        }
    return true;
}

std::string Template::Validate() const {
    Staging staging(data->nodes);
    std::string error;
    return Stage(staging, error) ? std::string() : error;
}

SceneObject* Template::Instance(Engine& engine, SceneObject* parent, std::string* error) const {
    auto fail = [&](const std::string& message) -> SceneObject* {
        Log::Error(message);
        if (error) *error = message;
        return nullptr;
    };
    if (parent && &parent->GetEngine() != &engine)
        return fail("template '" + name + "': the parent belongs to another engine");
    Staging staging(data->nodes);
    std::string e;
    if (!Stage(staging, e)) return fail(e); // the staged components go with `staging`

    // Nothing can fail from here on: the objects enter the scene.
    const auto& nodes = data->nodes;
    std::vector<SceneObject*> objects(nodes.size(), nullptr);
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        SceneObject* o = engine.CreateObject(nodes[n].name, n == 0 ? parent : objects[nodes[n].parent]);
        o->Rect() = nodes[n].rect;
        if (!nodes[n].active) o->SetActive(false);
        for (auto& c : staging.owned[n])
            o->AttachDeferred(std::move(c));
        objects[n] = o;
    }
    for (auto& [node, assign] : staging.deferred)
        assign(*objects[node]);
    engine.RunPendingLifecycle(objects[0]);
    if (error) error->clear();
    return objects[0];
}

SceneObject* Template::Instantiate(std::string_view templateName, SceneObject* parent, std::string* error) {
    Engine* engine = parent ? &parent->GetEngine() : Engine::Current();
    std::string e;
    if (!engine) e = "template '" + std::string(templateName) + "': no engine to instance it in";
    auto t = engine ? Load(templateName, &e) : nullptr;
    if (!t) {
        Log::Error(e);
        if (error) *error = e;
        return nullptr;
    }
    return t->Instance(*engine, parent, error);
}

std::string Template::Check(std::string_view templateName) {
    std::string e;
    auto t = Load(templateName, &e);
    return t ? t->Validate() : e;
}

} // namespace tw
