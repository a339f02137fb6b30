/*
 * Loads a reference's text through Resources; an empty path yields nullopt without a lookup.
 */
#include "engine/templates/AssetRef.h"

#include "engine/system/Resources.h"

namespace tw {

std::optional<std::string> AssetRef::LoadText() const {
    if (path.empty()) return std::nullopt;
    return Resources::LoadText(path);
}

} // namespace tw
