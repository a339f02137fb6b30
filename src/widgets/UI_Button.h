#pragma once

#include "engine/input/EventSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"

namespace tw {

// The game's button: shrinks to 92 % while touched and grows back afterwards, and fires
// OnButtonPressed only when the grow-back has finished, so whatever it starts begins with the
// button back at full size. A press counts only for a pointer up that follows a pointer down
// without the touch leaving the button in between; the click cue sounds as it is released.
// Bump() plays the same shrink and grow without an event (and without a click), to draw
// attention.
//
// The scale is uniform: the x component of the object's scale is read as the current scale
// and all three components are written.
//
// A press is "in flight" from the pointer up that accepts it until its event fires. While a
// button of the engine has a press in flight, every other button ignores touches: the first
// press wins, and a second button tapped a frame later (before the first one's handler has
// had the chance to make its siblings dead) does nothing. Without this, Quick game and For
// adults tapped a frame apart would open both lobbies.
class UI_Button : public Component,
                  public IPointerDownHandler,
                  public IPointerUpHandler,
                  public IPointerExitHandler {
public:
    static constexpr float minScale = 0.92f;
    static constexpr float onPressScalingSpeed = 1.0f;   // scale units per second
    static constexpr float onReleaseScalingSpeed = 1.0f; // scale units per second

    // When false, touches are ignored; a shrink, grow-back or pending event already under way
    // still runs to its end.
    bool isInteractable = true;
    // Fired once per accepted press, when the grow-back ends.
    Event OnButtonPressed;

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    void OnPointerExit(const PointerEventData& eventData) override;

    // One shrink to minScale and grow back to 1, without the event.
    void Bump();

    // State, for tests and the scene dump.
    bool IsScaling() const { return isScaling; }
    bool IsPressed() const { return isPressed; }
    bool EventPending() const { return invokeEvent; }
    // Some other live button of the same engine has a press in flight.
    bool AnotherPressInFlight() const;

    static void BindMethods();

protected:
    void Update() override;

private:
    bool invokeEvent = false;
    bool isPressed = false;
    float targetScale = 1.f;
    bool isScaling = false;
    bool wasReleasedBeforeFinishingScaling = false;
    bool bump = false;

    void Release();
};

} // namespace tw
