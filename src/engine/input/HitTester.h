#pragma once

#include "engine/system/Math.h"

namespace tw {

class SceneObject;

// Finds the topmost object under a screen point that catches touches (a raycast-target graphic
// of non-zero size on an active object, across all canvases, front-most canvas first).
// Implemented by the UI layer; the event system asks it.
class HitTester {
public:
    virtual ~HitTester() = default;
    // `screenPoint` in screen pixels, origin top-left, y down. Null when nothing is hit.
    virtual SceneObject* HitTest(Vec2 screenPoint) const = 0;
};

} // namespace tw
