/*
 * Loads the referenced text, answering an empty path without asking Resources.
 */
#include "platform/AssetRef.h"

#include "platform/Resources.h"

namespace tw {

std::optional<std::string> AssetRef::LoadText() const {
    if (path.empty()) return std::nullopt;
    return Resources::LoadText(path);
}

} // namespace tw
