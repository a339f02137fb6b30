#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/system/Math.h"
#include "engine/ui/CanvasGroup.h"

namespace tw {

// Grows a menu panel out of the button that opened it and shrinks it back. Sits on the root of
// each panel template next to the panel's controller.
//
// Opening places the panel exactly over the button, picks a pivot such that growing around it
// (anchored position fixed) ends with the panel covering the target rectangle, then fades the
// panel in (0.25 s) while it grows (0.6 s) and raises OnPanelExtendingCompleted. Closing
// shrinks it back into the button (0.6 s), fades it out (0.25 s) and destroys the panel's root
// with everything created inside it.
//
// The layout must anchor the button, the panel and the target in the same way, so that their
// anchored positions and sizes compare directly, and give the button and the target centred
// pivots. "Rect transforms" are scene objects here: the rectangle is the object's RectTransform.
class UI_DynamicPanelCreation : public Component {
public:
    static constexpr float FADE_SECONDS = 0.25f;
    static constexpr float RESIZE_SECONDS = 0.6f;
    // Sizes closer than this (canvas units) count as equal: no pivot shift on that axis. A
    // difference of rounding noise would otherwise throw the pivot far off the panel.
    static constexpr float EQUAL_SIZE_TOLERANCE = 1e-3f;

    // The panel's full-size rectangle: where it ends when it has grown.
    Ref<SceneObject> targetRectTransform;
    // The rectangle that is moved, re-pivoted and resized.
    Ref<SceneObject> panelRectTransform;
    // Fades the whole panel in and out.
    Ref<CanvasGroup> panelCanvasGroup;
    // Raised once, when the growth has ended.
    Event OnPanelExtendingCompleted;
    // The button the panel grows out of and shrinks back into.
    Ref<SceneObject> originRect;
    // True while the panel is growing or shrinking.
    bool isBusy = false;

    // Called once, right after the template was created, with the opening button. Places the
    // panel over the button and starts the fade-in and the growth. Later calls are ignored
    // (a panel grows once).
    void InitializeDynamicPanel(SceneObject* origin);
    // Starts the shrink back into the button. False, changing nothing, while the panel is
    // growing or shrinking, before it was opened, and once it has shrunk (it is then fading out
    // and about to be destroyed).
    bool CompactPanelBackToOrigin();

    // The pivot offset of one axis: (P - T) / (F - S), or 0 when F equals S. P and S are the
    // button's anchored position and size, T and F the target's.
    static float PivotOffset(float buttonPosition, float buttonSize, float targetPosition, float targetSize);

    // Tween update methods and completions.
    void FadingPanelTween(float value);
    void ExtendingPanelTween(float value);
    void CompactingPanelTween(float value);
    void OnExtendingPanelCompleted();
    void OnCompactBackToOriginCompleted();
    void OnFadeOutCompleted();

    // Opened and not yet shrunk back.
    bool IsOpen() const { return initialized && !compacted && !isBusy; }
    bool HasCompacted() const { return compacted; }

    static void BindMethods();

private:
    // The button's current size; the one it had at opening when it is gone.
    Vec2 OriginSize() const;
    Vec2 TargetSize() const;
    void SetPanelSize(Vec2 size);

    bool initialized = false;
    bool compacted = false; // the shrink has been accepted
    Vec2 originSizeAtOpening{};
};

} // namespace tw
