#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/Component.h"
#include "platform/Ease.h"
#include "platform/Object.h"

namespace tw {

class SceneObject;

struct TweenId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(TweenId, TweenId) = default;
};

// Pooled storage and stepping of value tweens. Records live in one vector that only grows
// when more tweens run at once than ever before, so starting and finishing tweens in steady
// state allocates nothing.
class TweenStore {
public:
    using UpdateMethod = void (Component::*)(float);
    using CompleteMethod = void (Component::*)();

    // A running tween is read in two passes: the arithmetic pass reads its timing (Record,
    // half a cache line), the call pass what to call (Call). What is needed only at its
    // start, end or cancellation lives apart in Extra. All three are indexed by slot.
    struct alignas(32) Record {
        double start = 0.0;           // nominal start time
        std::uint32_t startFrame = 0; // low bits of the frame it was started in
        float delay = 0.f;
        float duration = 0.f;
        float from = 0.f;
        float to = 0.f;
        Ease ease = Ease::OutExpo;
        bool alive = false;
    };
    struct Call {
        Handle component; // the component whose methods are called
        Component* target = nullptr;
        UpdateMethod update = nullptr;
    };
    struct Extra {
        Handle object; // the scene object the tween runs on
        CompleteMethod complete = nullptr;
        std::uint32_t generation = 1;
    };

    TweenId Add(Component* owner, float from, float to, float duration, double start, std::uint64_t frame);
    Record* Get(TweenId id);
    Extra* GetExtra(TweenId id) { return Get(id) ? &extras[id.index] : nullptr; }
    Call* GetCall(TweenId id) { return Get(id) ? &calls[id.index] : nullptr; }
    void Cancel(TweenId id);
    void CancelAll(const SceneObject* object);
    bool IsRunning(TweenId id) const;
    std::size_t RunningCount() const;
    std::size_t Capacity() const { return records.capacity(); }
    void Reserve(std::size_t n);

    // Advances every tween started before this frame to `now`. A tween that reaches its end
    // gets its exact end value and then its completion, with the engine's notion of "now" set
    // to the tween's nominal end, so whatever the completion starts keeps the nominal timeline.
    void Step(Engine& engine, double now, std::uint64_t frame);

private:
    std::vector<Record> records;
    std::vector<Call> calls;
    std::vector<Extra> extras;
    std::vector<std::uint32_t> freeSlots;
    std::vector<std::uint32_t> order; // running tweens in the order they were started
    enum class Phase : std::uint8_t { Idle, Running, Finishing };
    std::vector<Phase> phases; // per entry of `order`, reused every frame
    std::vector<float> values;
    std::vector<float> exps;
    static void ExpoTerms(const float* t, float* out, std::size_t n);
    bool anyEnded = false; // something finished or was cancelled since the last compaction
};

template <class T> class TweenBuilder {
public:
    TweenBuilder(TweenStore& store, TweenId id) : store(&store), id(id) {}

    TweenBuilder& OnUpdate(void (T::*method)(float)) {
        if (auto* c = store->GetCall(id)) c->update = static_cast<TweenStore::UpdateMethod>(method);
        return *this;
    }
    TweenBuilder& OnComplete(void (T::*method)()) {
        if (auto* e = store->GetExtra(id)) e->complete = static_cast<TweenStore::CompleteMethod>(method);
        return *this;
    }
    TweenBuilder& SetEase(Ease ease) {
        if (auto* r = store->Get(id)) r->ease = ease;
        return *this;
    }
    TweenBuilder& Delay(float seconds) {
        if (auto* r = store->Get(id)) r->delay = seconds;
        return *this;
    }
    TweenId Id() const { return id; }
    operator TweenId() const { return id; }

private:
    TweenStore* store;
    TweenId id;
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
class Tween {
public:
    template <class T> static TweenBuilder<T> Value(T* owner, float from, float to, float duration) {
        static_assert(std::is_base_of_v<Component, T>);
        return TweenBuilder<T>(Store(), Start(owner, from, to, duration));
    }
    static void CancelAll(const SceneObject* object);
    static void Cancel(TweenId id);
    static bool IsRunning(TweenId id);

private:
    static TweenStore& Store();
    static TweenId Start(Component* owner, float from, float to, float duration);
};

} // namespace tw
