/*
 * Animates a panel between a button's rectangle and a target rectangle by resizing it about a
 * pivot chosen once, so that the change of size also carries the centre across.
 * InitializeDynamicPanel sets up the geometry and starts the tweens; their update methods write
 * alpha and size, and their completions move the state on. Of the flags behind that state,
 * initialized and compacted go true once and stay so, while isBusy covers the two resizes. Closing
 * is a chain of shrink, fade-out and destruction of the owner, about 0.85 s in all.
 */
#include "menus/UI_DynamicPanelCreation.h"

#include <cmath>

#include "engine/scene/Engine.h"
#include "engine/scene/Tween.h"
#include "engine/system/Log.h"
#include "engine/templates/ClassBuilder.h"

namespace tw {

void UI_DynamicPanelCreation::BindMethods() {
    Registry::Class<UI_DynamicPanelCreation>("UI_DynamicPanelCreation")
        .Field("targetRectTransform", &UI_DynamicPanelCreation::targetRectTransform)
        .Field("panelRectTransform", &UI_DynamicPanelCreation::panelRectTransform)
        .Field("panelCanvasGroup", &UI_DynamicPanelCreation::panelCanvasGroup)
        .Field("OnPanelExtendingCompleted", &UI_DynamicPanelCreation::OnPanelExtendingCompleted)
        .Field("originRect", &UI_DynamicPanelCreation::originRect)
        .Field("isBusy", &UI_DynamicPanelCreation::isBusy)
        .Handler("InitializeDynamicPanel", &UI_DynamicPanelCreation::InitializeDynamicPanel)
        .Handler("CompactPanelBackToOrigin", &UI_DynamicPanelCreation::CompactPanelBackToOrigin);
}

// Solves for the offset that moves the centre from P to T while the size goes from S to F. With P
// = -300, S = 100, T = 0 and F = 1100 it gives -300 / 1000 = -0.3, so the pivot becomes 0.2. With
// equal sizes there is no growth to turn into movement, and the axis keeps the button's position.
float UI_DynamicPanelCreation::PivotOffset(float buttonPosition, float buttonSize, float targetPosition,
                                           float targetSize) {
    if (std::fabs(targetSize - buttonSize) <= EQUAL_SIZE_TOLERANCE) return 0.f;
    return (buttonPosition - targetPosition) / (targetSize - buttonSize);
}

void UI_DynamicPanelCreation::InitializeDynamicPanel(SceneObject* origin) {
    SceneObject* panel = panelRectTransform.Get();
    SceneObject* target = targetRectTransform.Get();
    if (initialized || !origin || !panel || !target) {
        Log::Warning(
            "[Panel] " + Owner()->Name() +
            (initialized ? ": already opened; a panel grows once" : ": nothing to grow from or into"));
        return;
    }
    // Set only after the checks, so a refused first call leaves the panel unopened and a later
    // call can still succeed.
    initialized = true;
    originRect.Reset(origin);
    if (CanvasGroup* group = panelCanvasGroup.Get()) group->alpha = 0.f;

    const RectTransform& button = origin->Rect();
    const Vec2 p = button.anchoredPosition;
    const Vec2 s = button.sizeDelta;
    const Vec2 t = target->Rect().anchoredPosition;
    const Vec2 f = target->Rect().sizeDelta;
    originSizeAtOpening = s;

    // Growing about this pivot with the anchored position fixed moves the panel's centre from
    // the button's centre to the target's, and the anchored position below cancels the move the
    // pivot change itself would make, so the panel starts centred on the button.
    const Vec2 offset{PivotOffset(p.x, s.x, t.x, f.x), PivotOffset(p.y, s.y, t.y, f.y)};
    RectTransform& rect = panel->Rect();
    rect.sizeDelta = s;
    rect.pivot = {0.5f + offset.x, 0.5f + offset.y};
    // With P = -300, S = 100 and an offset of -0.3 this gives -330. The centre lies at -330 + 0.3
    // * size: -300 at size 100, and 0 at size 1100.
    rect.anchoredPosition = {p.x + offset.x * s.x, p.y + offset.y * s.y};

    // The fade-in and the growth run side by side; the fade-in ends first.
    Tween::Value(this, 0.f, 1.f, FADE_SECONDS).OnUpdate(&UI_DynamicPanelCreation::FadingPanelTween);
    isBusy = true;
    Tween::Value(this, 0.f, 1.f, RESIZE_SECONDS)
        .OnUpdate(&UI_DynamicPanelCreation::ExtendingPanelTween)
        .SetEase(Ease::OutQuad)
        .OnComplete(&UI_DynamicPanelCreation::OnExtendingPanelCompleted);
}

bool UI_DynamicPanelCreation::CompactPanelBackToOrigin() {
    // After the shrink isBusy is false again, so it is compacted that refuses a second close
    // during the fade-out.
    if (isBusy || !initialized || compacted) return false;
    isBusy = true;
    compacted = true;
    Tween::Value(this, 0.f, 1.f, RESIZE_SECONDS)
        .OnUpdate(&UI_DynamicPanelCreation::CompactingPanelTween)
        .SetEase(Ease::OutQuad)
        .OnComplete(&UI_DynamicPanelCreation::OnCompactBackToOriginCompleted);
    return true;
}

void UI_DynamicPanelCreation::FadingPanelTween(float value) {
    if (CanvasGroup* group = panelCanvasGroup.Get()) group->alpha = value;
}

void UI_DynamicPanelCreation::ExtendingPanelTween(float value) {
    // Both sizes are read again at each step but the pivot is not recomputed, so a size that
    // changes after opening shifts where the panel's centre ends.
    const Vec2 from = OriginSize(), to = TargetSize();
    SetPanelSize({Lerp(from.x, to.x, value), Lerp(from.y, to.y, value)});
}

void UI_DynamicPanelCreation::CompactingPanelTween(float value) {
    const Vec2 from = TargetSize(), to = OriginSize();
    SetPanelSize({Lerp(from.x, to.x, value), Lerp(from.y, to.y, value)});
}

void UI_DynamicPanelCreation::OnExtendingPanelCompleted() {
    // Cleared before the event is raised, so a listener may already ask for the shrink.
    isBusy = false;
    OnPanelExtendingCompleted.Invoke();
}

void UI_DynamicPanelCreation::OnCompactBackToOriginCompleted() {
    isBusy = false;
    Tween::Value(this, 1.f, 0.f, FADE_SECONDS)
        .OnUpdate(&UI_DynamicPanelCreation::FadingPanelTween)
        .OnComplete(&UI_DynamicPanelCreation::OnFadeOutCompleted);
}

void UI_DynamicPanelCreation::OnFadeOutCompleted() {
    Owner()->GetEngine().Destroy(Owner());
}

Vec2 UI_DynamicPanelCreation::OriginSize() const {
    // Read at every step, so the panel follows the button's layout size (its press scaling
    // changes its scale, not its size).
    const SceneObject* origin = originRect.Get();
    return origin ? origin->Rect().sizeDelta : originSizeAtOpening;
}

Vec2 UI_DynamicPanelCreation::TargetSize() const {
    // If the target is gone, the button's size at opening stands in for it.
    const SceneObject* target = targetRectTransform.Get();
    return target ? target->Rect().sizeDelta : originSizeAtOpening;
}

void UI_DynamicPanelCreation::SetPanelSize(Vec2 size) {
    if (SceneObject* panel = panelRectTransform.Get()) panel->Rect().sizeDelta = size;
}

} // namespace tw
