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

// Pooled storage and stepping of value tweens. Running tweens sit in start order in parallel
// arrays that only grow when more tweens run at once than ever before, so starting and
// finishing tweens in steady state allocates nothing:
//   the timing, one array per field, read for every tween by a frame's vectorised loop;
//   Call   who to call and whether the tween still runs (32 bytes);
//   Cold   the exact (double) timeline, the end value and the completion, read near a
//          tween's start and end, for eases other than easeOutExpo, and on cancellation.
// A TweenId names a slot; the slot knows its generation and where its tween sits in the
// arrays, which move when finished tweens are compacted away.
class TweenStore {
public:
    using UpdateMethod = void (Component::*)(float);
    using CompleteMethod = void (Component::*)();

    struct Call {
        UpdateMethod update = nullptr;
        Handle component; // whose methods are called; also answers for its object's life
        std::uint8_t ease = static_cast<std::uint8_t>(Ease::OutExpo);
        bool alive = false;
    };
    struct Cold {
        double start = 0.0; // nominal start time
        double begin = 0.0; // start + delay
        float duration = 0.f;
        float to = 0.f;
        std::uint32_t slot = 0;
        Handle object; // the scene object the tween runs on
        CompleteMethod complete = nullptr;
    };

    TweenId Add(Component* owner, float from, float to, float duration, double start, std::uint64_t frame);
    void SetUpdate(TweenId id, UpdateMethod method);
    void SetComplete(TweenId id, CompleteMethod method);
    void SetEase(TweenId id, Ease ease);
    void SetDelay(TweenId id, float seconds);
    void Cancel(TweenId id);
    void CancelAll(const SceneObject* object);
    bool IsRunning(TweenId id) const;
    std::size_t RunningCount() const;
    std::size_t Capacity() const { return slots.capacity(); }
    void Reserve(std::size_t n);

    // Advances every tween started before this frame to `now`. A tween that reaches its end
    // gets its exact end value and then its completion, with the engine's notion of "now" set
    // to the tween's nominal end, so whatever the completion starts keeps the nominal timeline;
    // a tween so started is advanced to `now` in the same frame, with the time left over.
    void Step(Engine& engine, double now, std::uint64_t frame);

private:
    struct Slot {
        std::uint32_t generation = 1;
        std::uint32_t position = 0; // index into the arrays while its tween runs
    };
    // Position of a running tween, or -1.
    std::int64_t Find(TweenId id) const;
    void Place(std::size_t position); // begin, end and 1 / duration from cold, against `base`
    void Rebase(double now);
    // The exact double-precision step of one tween: its first and last frames, delays,
    // eases other than easeOutExpo.
    void StepExact(Engine& engine, std::size_t position, double now);

    // Single-precision timing: begin (start + delay) and end in seconds after `base`, rounded;
    // 1 / duration, or 0 where only the exact path may step the tween (too short, or an ease
    // other than easeOutExpo); the start value and to - from.
    std::vector<float> begins, ends, inverseDurations, froms, deltas;
    std::vector<Call> calls;
    std::vector<Cold> cold;
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    double base = 0.0;                 // the time `begins` and `ends` count from
    std::uint32_t addFrame = 0;        // low bits of the frame of the last Add
    std::size_t firstAddedInAddFrame = 0;
    bool anyEnded = false; // something finished or was cancelled since the last compaction
};

} // namespace tw
