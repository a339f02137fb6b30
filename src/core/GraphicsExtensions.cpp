#include "core/GraphicsExtensions.h"

#include "platform/Graphic.h"

namespace tw {

void GraphicsExtensions::SetAlpha(Graphic* graphic, float a) {
    if (graphic) graphic->color.a = a;
}

} // namespace tw
