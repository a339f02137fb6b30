#pragma once

#include <optional>
#include <string>

namespace tw {

// A template setting naming a text asset by resource path ("questions/Standard_English").
// The loader refuses a template whose AssetRef names nothing.
class AssetRef {
public:
    AssetRef() = default;
    explicit AssetRef(std::string path) : path(std::move(path)) {}

    const std::string& Path() const { return path; }
    bool Empty() const { return path.empty(); }

    // The asset's text (Resources::LoadText); nullopt when empty or unreadable.
    std::optional<std::string> LoadText() const;

    friend bool operator==(const AssetRef&, const AssetRef&) = default;

private:
    std::string path;
};

} // namespace tw
