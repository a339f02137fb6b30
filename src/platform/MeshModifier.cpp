#include "platform/MeshModifier.h"

namespace tw {

MeshModifier::~MeshModifier() = default;

} // namespace tw
