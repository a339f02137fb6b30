#pragma once

namespace tw {

// Registers the UI widgets' template settings with the Registry: Canvas, CanvasScaler,
// CanvasGroup, Image, Text, RectMask, and the bases Graphic and MeshModifier (for classes
// that derive from them: Registry::Class<Gradient>("Gradient").Base<MeshModifier>()...).
// The enums are named as in the code ("RoundedRectangle", "Center", "Middle"). The app calls
// it before loading any template; calling it again is harmless.
void RegisterUIComponents();

} // namespace tw
