#include "engine/ui/MeshModifier.h"

namespace tw {

MeshModifier::~MeshModifier() = default;

} // namespace tw
