#include "engine/ui/RectMask.h"

namespace tw {

RectMask::~RectMask() = default;

} // namespace tw
