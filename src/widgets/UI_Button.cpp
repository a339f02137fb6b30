#include "widgets/UI_Button.h"

#include <vector>

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/system/Sound.h"
#include "engine/templates/ClassBuilder.h"

namespace tw {

void UI_Button::BindMethods() {
    Registry::Class<UI_Button>("UI_Button")
        .Field("isInteractable", &UI_Button::isInteractable)
        .Field("OnButtonPressed", &UI_Button::OnButtonPressed)
        .Handler("Bump", &UI_Button::Bump);
}

void UI_Button::Update() {
    if (!isScaling) return;
    RectTransform& rect = Owner()->Rect();
    const float dt = Owner()->GetEngine().DeltaTime();
    const float current = rect.UniformScale();
    const float target = targetScale;
    bool fire = false;
    float next;
    if (target < current) {
        next = current - dt * onPressScalingSpeed;
        if (next < target) {
            // The release check comes before the bump check.
            if (wasReleasedBeforeFinishingScaling) {
                targetScale = 1.f;
                wasReleasedBeforeFinishingScaling = false;
            } else if (bump) {
                bump = false;
                targetScale = 1.f;
            } else {
                isScaling = false; // rests at minScale while the touch is held
            }
            next = target;
        }
    } else {
        // Equal counts as growing: a button already at its target stops at once.
        next = current + dt * onReleaseScalingSpeed;
        if (next > target) {
            fire = invokeEvent;
            invokeEvent = false;
            isScaling = false;
            next = target;
        }
    }
    rect.SetUniformScale(next);
    // After the final scale is written, so that a listener measuring the button sees it at
    // full size, and after the state is settled, so that a listener may Bump() it again.
    if (fire) OnButtonPressed.Invoke();
}

// Presses are rare: a walk over the scene's buttons costs nothing worth keeping a list for.
bool UI_Button::AnotherPressInFlight() const {
    std::vector<UI_Button*> buttons;
    Owner()->GetEngine().FindAll(buttons);
    for (const UI_Button* b : buttons)
        if (b != this && b->invokeEvent && b->IsActiveAndEnabled()) return true;
    return false;
}

void UI_Button::OnPointerDown(const PointerEventData&) {
    if (!isInteractable || invokeEvent || AnotherPressInFlight()) return;
    targetScale = minScale;
    isPressed = true;
    isScaling = true;
}

void UI_Button::OnPointerExit(const PointerEventData&) {
    if (!isInteractable || !isPressed) return;
    Release();
}

void UI_Button::OnPointerUp(const PointerEventData&) {
    if (!isInteractable || !isPressed) return;
    Release();
    if (AnotherPressInFlight()) return; // released, but another press won
    invokeEvent = true;
    // The click answers the finger at once; the event follows when the button is back at size.
    Sound::Play(SoundCue::Click);
}

void UI_Button::Release() {
    isPressed = false;
    if (isScaling) {
        wasReleasedBeforeFinishingScaling = true;
    } else {
        isScaling = true;
        targetScale = 1.f;
    }
}

void UI_Button::Bump() {
    isScaling = true;
    targetScale = minScale;
    bump = true;
}

} // namespace tw
