#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/scene/Component.h"
#include "engine/scene/Ease.h"
#include "engine/scene/Object.h"

namespace tw {

class SceneObject;

struct TweenId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(TweenId, TweenId) = default;
};

// The value-tween facility. A tween animates one number on its owner component's scene object
// from `from` to `to` over `duration` seconds, after an optional delay, shaped by an easing
// (easeOutExpo unless told otherwise). Every frame it calls the update method with the current
// value, and at its natural end the completion method; both are methods of the component that
// started it. A tween that is cancelled, or whose object is destroyed, ends silently.
//
//   Tween::Value(this, 0.f, 1.f, 0.4f)
//       .OnUpdate(&QuickGameUI::FadingQuestionNumberTween)
//       .SetEase(Ease::OutQuad)
//       .OnComplete(&QuickGameUI::CheckForNextActionInSequence);
template <class T> class TweenBuilder;

class Tween {
public:
    using UpdateMethod = void (Component::*)(float);
    using CompleteMethod = void (Component::*)();

    template <class T> static TweenBuilder<T> Value(T* owner, float from, float to, float duration) {
        static_assert(std::is_base_of_v<Component, T>);
        return TweenBuilder<T>(Start(owner, from, to, duration));
    }
    static void CancelAll(const SceneObject* object);
    static void Cancel(TweenId id);
    static bool IsRunning(TweenId id);

private:
    template <class T> friend class TweenBuilder;
    static TweenId Start(Component* owner, float from, float to, float duration);
    static void SetUpdate(TweenId id, UpdateMethod method);
    static void SetComplete(TweenId id, CompleteMethod method);
    static void SetEase(TweenId id, Ease ease);
    static void SetDelay(TweenId id, float seconds);
};

// Sets up a tween just started by Tween::Value. Its calls change a tween that has already
// ended into nothing.
template <class T> class TweenBuilder {
public:
    explicit TweenBuilder(TweenId id) : id(id) {}

    TweenBuilder& OnUpdate(void (T::*method)(float)) {
        Tween::SetUpdate(id, static_cast<Tween::UpdateMethod>(method));
        return *this;
    }
    TweenBuilder& OnComplete(void (T::*method)()) {
        Tween::SetComplete(id, static_cast<Tween::CompleteMethod>(method));
        return *this;
    }
    TweenBuilder& SetEase(Ease ease) {
        Tween::SetEase(id, ease);
        return *this;
    }
    TweenBuilder& Delay(float seconds) {
        Tween::SetDelay(id, seconds);
        return *this;
    }
    TweenId Id() const { return id; }
    operator TweenId() const { return id; }

private:
    TweenId id;
};

} // namespace tw
