#pragma once

// The tween store's layout: for the engine's frame, the tween facility and the tests and
// benches that look inside it. Components start tweens through Tween.h and never see this.

#include <cstdint>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ease.h"
#include "engine/scene/Object.h"
#include "engine/scene/Tween.h"

namespace tw {

class Engine;
class SceneObject;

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

} // namespace tw
