#include "widgets/GraphicsExtensions.h"

#include "engine/ui/Graphic.h"

namespace tw {

void GraphicsExtensions::SetAlpha(Graphic* graphic, float a) {
    if (graphic) graphic->color.a = a;
}

} // namespace tw
