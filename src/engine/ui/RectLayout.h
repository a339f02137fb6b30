#pragma once

#include "engine/scene/RectTransform.h"

namespace tw {

class SceneObject;

// Reading the laid-out geometry of scene objects.
//
// These compute from the current settings every time (no frame needs to have run). An
// object's space is the canvas space of its root canvas: canvas units, origin at the lower-left
// corner of the screen, y up. A root canvas (a Canvas with no Canvas above it) covers the
// screen; objects outside any canvas are measured from a zero-sized rectangle at the origin.

// Maps the object's own space (origin at its pivot) into canvas space.
Transform2D WorldTransform(const SceneObject* object);
// The object's rectangle in its own space (origin at the pivot), before scale and turn.
Rect PivotRect(const SceneObject* object);
// The four corners in canvas space: bottom-left, top-left, top-right, bottom-right.
void WorldCorners(const SceneObject* object, Vec2 (&corners)[4]);
// The rectangle in canvas units (y up); the bounding box of the corners when turned.
Rect WorldRect(const SceneObject* object);
// The rectangle in screen pixels, origin top-left, y down (bounding box when turned).
Rect ScreenRect(const SceneObject* object);

} // namespace tw
