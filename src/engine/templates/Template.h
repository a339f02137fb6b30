#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tw {

class Engine;
class SceneObject;

// A screen or panel described in data: assets/templates/NAME.json holds its root object,
//
//   {"name": "Panel", "active": true,
//    "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
//             "anchoredPosition": [0, 0], "sizeDelta": [0, 0], "scale": 1, "rotation": 0},
//    "components": [{"class": "UI_Button", "enabled": true,
//                    "settings": {"isInteractable": true,
//                                 "OnButtonPressed": [{"target": "", "class": "Panel",
//                                                      "handler": "OnClose", "arg": "Buttons/Close"}]}}],
//    "children": [ ...objects of the same form... ]}
//
// Every key is optional except a child's "name" and a component's "class" (the root is named
// after the template unless it says otherwise); unknown keys are refused. Settings are those
// the component class registered (Registry.h). Paths in settings name objects of the same
// template, from the root: "" is the root, "Buttons/Close" a grandchild.
//
// Instancing runs in passes, as a scene loader should: every component is created first and
// nothing is in the scene yet; then plain settings are applied, then references resolved, then
// event bindings made. Only when all of that succeeded are the objects created in the scene
// (under the given parent, or at the top level) and the lifecycle run (Awake and OnEnable, in
// tree order), so a refused template leaves nothing behind. Refusals name the template, the
// object path and the bad name, and are logged.
//
// Templates are parsed once per name and kept (Resources::SetRoot or ClearCache drops them).
class Template {
public:
    static constexpr std::size_t MAX_BYTES = 1u << 20;
    // Levels of objects below the root.
    static constexpr int MAX_DEPTH = 64;
    // Nesting of the JSON document itself (objects need two levels each, settings a few more).
    static constexpr int MAX_JSON_NESTING = 2 * MAX_DEPTH + 32;

    ~Template();
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    // Instances the template NAME under `parent` (top level when null) in the parent's engine,
    // or the current engine, and runs its lifecycle. Returns the root object, or null when the
    // template is refused; the reason is logged and stored in *error.
    static SceneObject* Instantiate(std::string_view name, SceneObject* parent = nullptr,
                                    std::string* error = nullptr);
    // Checks the template end to end (every class, setting, path, reference and binding)
    // without creating anything in the scene. Empty when it is sound; otherwise the reason.
    static std::string Check(std::string_view name);
    // The parsed template NAME, from the cache or its file; null with *error set (not logged)
    // when the file is missing, too large or malformed.
    static std::shared_ptr<const Template> Load(std::string_view name, std::string* error = nullptr);
    // Parses template text under a name, bypassing files and the cache.
    static std::shared_ptr<const Template> Parse(std::string_view name, std::string_view text,
                                                 std::string* error = nullptr);
    // Reads a template from its document already read as JSON (a tool that edits templates as
    // data): every check of Parse but those of the text itself (its size, duplicate keys).
    static std::shared_ptr<const Template> FromDocument(std::string_view name, const nlohmann::json& doc,
                                                        std::string* error = nullptr);
    static void ClearCache();

    const std::string& Name() const { return name; }
    std::size_t ObjectCount() const;

    // Instances this template; see Instantiate.
    SceneObject* Instance(Engine& engine, SceneObject* parent, std::string* error = nullptr) const;
    // Check for a template already loaded.
    std::string Validate() const;

private:
    struct Data;
    class Staging;
    Template();
    static std::shared_ptr<const Template> Build(std::string_view name, const nlohmann::json& doc,
                                                 std::string* error);
    bool Stage(Staging& staging, std::string& error) const;

    std::string name;
    std::unique_ptr<Data> data;
};

} // namespace tw
