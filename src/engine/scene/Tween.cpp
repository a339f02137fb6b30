#include "engine/scene/TweenStore.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace tw {

namespace {

// The single-precision times are trusted only this far from a tween's start and end; closer
// to either, the exact double-precision step decides. The rounding of times within
// REBASE_AFTER seconds of `base` is a few microseconds, far inside this margin.
constexpr float MARGIN = 1e-3f;
constexpr double REBASE_AFTER = 16.0;
// Tweens are stepped in blocks: the arithmetic of a block in one branch-free loop the compiler
// vectorises, then its calls, while the block is still in the first-level cache.
constexpr std::size_t BLOCK = 64;

// 2^x for x in [-126, 0], relative error about 2e-7, for the vectorised loop: rounds x to
// the nearest integer n by adding 1.5 * 2^23 (whose low mantissa bits then hold n), so that
// no float-to-integer conversion is needed and any x, even far outside, is harmless (its
// result is thrown away). 2^(x - n) by a minimax polynomial on [-0.5, 0.5] (the classic
// single-precision coefficients), 2^n built as a float's exponent.
inline float Exp2(float x) {
    constexpr float SHIFT = 12582912.f;
    const float shifted = x + SHIFT;
    const float n = shifted - SHIFT;
    const float f = x - n;
    const float p =
        1.f + f * (6.931472028550421e-1f +
                   f * (2.402264791363012e-1f +
                        f * (5.550332471162809e-2f +
                             f * (9.618437357674640e-3f + f * (1.339887440266574e-3f + f * 1.535336188319500e-4f)))));
    std::uint32_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    bits = (bits + 127u) << 23;
    float scale;
    std::memcpy(&scale, &bits, sizeof scale);
    return p * scale;
}

float InverseDuration(float duration) {
    // Shorter tweens always take the exact path.
    return duration > 4.f * MARGIN ? 1.f / duration : 0.f;
}

} // namespace

void TweenStore::Place(std::size_t position) {
    const Cold& c = cold[position];
    begins[position] = static_cast<float>(c.begin - base);
    ends[position] = static_cast<float>(c.begin + static_cast<double>(c.duration) - base);
    inverseDurations[position] =
        calls[position].ease == static_cast<std::uint8_t>(Ease::OutExpo) ? InverseDuration(c.duration) : 0.f;
}

void TweenStore::Rebase(double now) {
    base = now;
    for (std::size_t i = 0; i < cold.size(); ++i)
        Place(i);
}

TweenId TweenStore::Add(Component* owner, float from, float to, float duration, double start,
                        std::uint64_t frame) {
    std::uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
    }
    if (static_cast<std::uint32_t>(frame) != addFrame) {
        addFrame = static_cast<std::uint32_t>(frame);
        firstAddedInAddFrame = cold.size();
    }
    Slot& slot = slots[index];
    slot.position = static_cast<std::uint32_t>(cold.size());
    Cold& c = cold.emplace_back();
    c.start = start;
    c.begin = start;
    c.duration = duration;
    c.to = to;
    c.slot = index;
    c.object = owner->Owner()->GetHandle();
    Call& call = calls.emplace_back();
    call.component = owner->GetHandle();
    call.alive = true;
    froms.push_back(from);
    deltas.push_back(to - from);
    begins.emplace_back();
    ends.emplace_back();
    inverseDurations.emplace_back();
    Place(slot.position);
    return {index, slot.generation};
}

std::int64_t TweenStore::Find(TweenId id) const {
    if (id.index >= slots.size()) return -1;
    const Slot& slot = slots[id.index];
    if (slot.generation != id.generation || slot.position >= cold.size()) return -1;
    if (cold[slot.position].slot != id.index || !calls[slot.position].alive) return -1;
    return slot.position;
}

void TweenStore::SetUpdate(TweenId id, UpdateMethod method) {
    const std::int64_t p = Find(id);
    if (p >= 0) calls[static_cast<std::size_t>(p)].update = method;
}

void TweenStore::SetComplete(TweenId id, CompleteMethod method) {
    const std::int64_t p = Find(id);
    if (p >= 0) cold[static_cast<std::size_t>(p)].complete = method;
}

void TweenStore::SetEase(TweenId id, Ease ease) {
    const std::int64_t p = Find(id);
    if (p < 0) return;
    calls[static_cast<std::size_t>(p)].ease = static_cast<std::uint8_t>(ease);
    Place(static_cast<std::size_t>(p));
}

void TweenStore::SetDelay(TweenId id, float seconds) {
    const std::int64_t p = Find(id);
    if (p < 0) return;
    Cold& c = cold[static_cast<std::size_t>(p)];
    c.begin = c.start + static_cast<double>(seconds);
    Place(static_cast<std::size_t>(p));
}

void TweenStore::Cancel(TweenId id) {
    const std::int64_t p = Find(id);
    if (p < 0) return;
    calls[static_cast<std::size_t>(p)].alive = false;
    anyEnded = true;
}

void TweenStore::CancelAll(const SceneObject* object) {
    if (!object) return;
    const Handle h = object->GetHandle();
    for (std::size_t i = 0; i < cold.size(); ++i)
        if (cold[i].object == h && calls[i].alive) {
            calls[i].alive = false;
            anyEnded = true;
        }
}

bool TweenStore::IsRunning(TweenId id) const {
    return Find(id) >= 0;
}

std::size_t TweenStore::RunningCount() const {
    std::size_t n = 0;
    for (const Call& c : calls)
        n += c.alive;
    return n;
}

void TweenStore::Reserve(std::size_t n) {
    for (auto* v : {&begins, &ends, &inverseDurations, &froms, &deltas})
        v->reserve(n);
    calls.reserve(n);
    cold.reserve(n);
    slots.reserve(n);
    freeSlots.reserve(n);
}

void TweenStore::StepExact(Engine& engine, std::size_t position, double now) {
    const Cold& c = cold[position];
    Call& call = calls[position];
    const double elapsed = now - c.begin;
    const bool finishing = elapsed >= static_cast<double>(c.duration) - Engine::TIME_EPSILON;
    if (!finishing && elapsed < -Engine::TIME_EPSILON) return; // still in its delay
    // The component lives exactly as long as its object, so its handle answers for both;
    // an object marked for destruction has had its tweens cancelled already.
    Object* target = HandleTable::Resolve(call.component);
    if (!target) {
        call.alive = false; // its object is gone: end silently
        anyEnded = true;
        return;
    }
    auto* component = static_cast<Component*>(target);
    const UpdateMethod update = call.update;
    if (!finishing) {
        const float t = std::clamp(static_cast<float>(elapsed) / c.duration, 0.f, 1.f);
        const float eased = Evaluate(static_cast<Ease>(call.ease), t);
        if (update) (component->*update)(froms[position] + deltas[position] * eased);
        return;
    }
    const CompleteMethod complete = c.complete;
    const Handle handle = call.component;
    const double nominalEnd = c.begin + static_cast<double>(c.duration);
    if (update) (component->*update)(c.to);
    Call& after = calls[position]; // the update may have started tweens and moved the arrays
    if (!after.alive) return;      // cancelled by its own update
    after.alive = false;
    anyEnded = true;
    if (complete && HandleTable::Resolve(handle))
        engine.WithNominalTime(nominalEnd, [&] { (component->*complete)(); });
}

void TweenStore::Step(Engine& engine, double now, std::uint64_t frame) {
    // Tweens started in this frame sit at the end and wait for the next one.
    const std::size_t count = addFrame == static_cast<std::uint32_t>(frame)
                                  ? std::min(firstAddedInAddFrame, cold.size())
                                  : cold.size();
    const std::size_t before = cold.size();
    if (!(now - base < REBASE_AFTER) || now < base) Rebase(now);
    const float at = static_cast<float>(now - base);
    alignas(16) float values[BLOCK];
    alignas(16) std::int32_t plain[BLOCK];
    for (std::size_t first = 0; first < count; first += BLOCK) {
        const std::size_t n = std::min(BLOCK, count - first);
        // Where each tween of the block stands, assuming it is mid-way through easeOutExpo;
        // `plain` says whether that is so. Branch-free, and vectorised.
        {
            const float* begin = begins.data() + first;
            const float* end = ends.data() + first;
            const float* inverse = inverseDurations.data() + first;
            const float* from = froms.data() + first;
            const float* delta = deltas.data() + first;
            for (std::size_t i = 0; i < n; ++i) {
                const float sinceBegin = at - begin[i];
                const float untilEnd = end[i] - at;
                // No clamp: t lies in (0, 1) wherever `plain` holds, and is ignored elsewhere.
                const float t = sinceBegin * inverse[i];
                values[i] = from[i] + delta[i] * (1.f - Exp2(-10.f * t));
                plain[i] = (sinceBegin > MARGIN) & (untilEnd > MARGIN) & (inverse[i] > 0.f);
            }
        }
        // The calls. A callback may cancel tweens or start new ones (appended, and left for
        // the next frame), so each tween's state is read again before its call.
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t position = first + i;
            Call& call = calls[position];
            if (!call.alive) continue;
            if (!plain[i]) {
                StepExact(engine, position, now);
                continue;
            }
            Object* target = HandleTable::Resolve(call.component);
            if (!target) {
                call.alive = false; // its object is gone: end silently
                anyEnded = true;
                continue;
            }
            if (call.update) (static_cast<Component*>(target)->*call.update)(values[i]);
        }
    }
    // A tween that a completion started in this loop began at the completed tween's nominal
    // end, before `now`: the time since then is its own, so it is stepped in this frame too
    // (and whatever its completion starts in turn). Frames of any length then show each step of
    // a chain where its timeline has it, not a frame late. Tweens started at `now` (by an
    // update, say) still wait for the next frame.
    for (std::size_t position = before; position < cold.size(); ++position)
        if (calls[position].alive && cold[position].start < now - Engine::TIME_EPSILON)
            StepExact(engine, position, now);
    // Recycle the slots of finished and cancelled tweens, keeping the start order.
    if (!anyEnded) return;
    anyEnded = false;
    std::size_t out = 0;
    std::size_t firstAdded = firstAddedInAddFrame;
    for (std::size_t i = 0; i < cold.size(); ++i) {
        if (i == firstAddedInAddFrame) firstAdded = out;
        const std::uint32_t index = cold[i].slot;
        if (calls[i].alive) {
            if (out != i) {
                begins[out] = begins[i];
                ends[out] = ends[i];
                inverseDurations[out] = inverseDurations[i];
                froms[out] = froms[i];
                deltas[out] = deltas[i];
                calls[out] = calls[i];
                cold[out] = cold[i];
            }
            slots[index].position = static_cast<std::uint32_t>(out);
            ++out;
        } else {
            Slot& slot = slots[index];
            ++slot.generation;
            if (slot.generation == 0) slot.generation = 1;
            freeSlots.push_back(index);
        }
    }
    if (firstAddedInAddFrame >= cold.size()) firstAdded = out;
    firstAddedInAddFrame = firstAdded;
    for (auto* v : {&begins, &ends, &inverseDurations, &froms, &deltas})
        v->resize(out);
    calls.resize(out);
    cold.resize(out);
}

namespace {

TweenStore& Store() {
    Engine* engine = Engine::Current();
    assert(engine && "no current engine");
    return engine->Tweens();
}

} // namespace

TweenId Tween::Start(Component* owner, float from, float to, float duration) {
    Engine* engine = Engine::Current();
    if (!engine || !owner || !owner->Owner()) return {};
    // A marked object starts nothing: hand out a tween that is already over.
    TweenId id = engine->Tweens().Add(owner, from, to, duration, engine->Now(), engine->FrameCount());
    if (owner->Owner()->IsDestroying()) engine->Tweens().Cancel(id);
    return id;
}

void Tween::CancelAll(const SceneObject* object) {
    Store().CancelAll(object);
}
void Tween::Cancel(TweenId id) {
    Store().Cancel(id);
}
bool Tween::IsRunning(TweenId id) {
    return Store().IsRunning(id);
}

void Tween::SetUpdate(TweenId id, UpdateMethod method) {
    Store().SetUpdate(id, method);
}
void Tween::SetComplete(TweenId id, CompleteMethod method) {
    Store().SetComplete(id, method);
}
void Tween::SetEase(TweenId id, Ease ease) {
    Store().SetEase(id, ease);
}
void Tween::SetDelay(TweenId id, float seconds) {
    Store().SetDelay(id, seconds);
}

} // namespace tw
