#include "platform/RectMask.h"

namespace tw {

RectMask::~RectMask() = default;

} // namespace tw
