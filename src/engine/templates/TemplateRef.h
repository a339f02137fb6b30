#pragma once

#include <string>
#include <string_view>

namespace tw {

class SceneObject;

// A template setting naming another template by its resource path ("RODO_Info",
// "QuickGameSummary"). The loader refuses a template whose TemplateRef names no template.
class TemplateRef {
public:
    TemplateRef() = default;
    explicit TemplateRef(std::string name) : name(std::move(name)) {}

    const std::string& Name() const { return name; }
    bool Empty() const { return name.empty(); }

    // Instances the template under `parent` (at the top level when null) and returns its root;
    // null when empty or refused (the reason is logged).
    SceneObject* Instantiate(SceneObject* parent = nullptr) const;

    friend bool operator==(const TemplateRef&, const TemplateRef&) = default;

private:
    std::string name;
};

} // namespace tw
