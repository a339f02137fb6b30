/*
 * Runs tweens kept in reusable records: Start adds one, and Step moves the running ones on,
 * calling their update and, at the end, their completion. The order list keeps them in the order
 * they were started. Cancelling just clears the alive flag and Step recycles records after its
 * loop, so callbacks may cancel or start tweens while the loop is running.
 */
#include "platform/Tween.h"

#include <cassert>

#include "platform/Engine.h"
#include "platform/SceneObject.h"

namespace tw {

TweenId TweenStore::Add(Component* owner, float from, float to, float duration, double start,
                        std::uint64_t frame) {
    std::uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(records.size());
        records.emplace_back();
    }
    Record& r = records[index];
    // The generation has to survive the reset, or an id from the slot's previous tween could match
    // the new one.
    const std::uint32_t generation = r.generation;
    r = Record{};
    r.generation = generation;
    r.object = owner->Owner()->GetHandle();
    r.component = owner->GetHandle();
    r.target = owner;
    r.from = from;
    r.to = to;
    r.duration = duration;
    r.start = start;
    r.startFrame = frame;
    r.alive = true;
    order.push_back(index);
    return {index, generation};
}

TweenStore::Record* TweenStore::Get(TweenId id) {
    if (id.index >= records.size()) return nullptr;
    Record& r = records[id.index];
    return r.alive && r.generation == id.generation ? &r : nullptr;
}

void TweenStore::Cancel(TweenId id) {
    // The index stays in the order list until Step recycles it; freeing it here would let a new
    // tween take a record that is still listed.
    if (Record* r = Get(id)) r->alive = false;
}

void TweenStore::CancelAll(const SceneObject* object) {
    if (!object) return;
    const Handle h = object->GetHandle();
    for (std::uint32_t index : order)
        if (records[index].object == h) records[index].alive = false;
}

bool TweenStore::IsRunning(TweenId id) const {
    if (id.index >= records.size()) return false;
    const Record& r = records[id.index];
    return r.alive && r.generation == id.generation;
}

std::size_t TweenStore::RunningCount() const {
    std::size_t n = 0;
    for (std::uint32_t index : order) n += records[index].alive;
    return n;
}

void TweenStore::Reserve(std::size_t n) {
    records.reserve(n);
    freeSlots.reserve(n);
    order.reserve(n);
}

void TweenStore::Step(Engine& engine, double now, std::uint64_t frame) {
    // Tweens started during this loop (by completions) are appended and wait for the next frame.
    const std::size_t count = order.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t index = order[i];
        Record* r = &records[index];
        // A tween does not move in the frame it was started in, even if it was added before this
        // call.
        if (!r->alive || r->startFrame >= frame) continue;
        auto* object = static_cast<SceneObject*>(HandleTable::Resolve(r->object));
        // The raw pointer is used only while the component's handle still resolves, as it would
        // dangle after the component is gone.
        Component* target = HandleTable::Resolve(r->component) ? r->target : nullptr;
        if (!object || !target || object->IsDestroying()) {
            r->alive = false; // its object is gone: end silently
            continue;
        }
        const double begin = r->start + r->delay;
        const double elapsed = now - begin;
        if (elapsed < -Engine::TIME_EPSILON) continue; // still waiting out its delay
        // A zero duration always counts as finishing here, so the division below never divides by
        // zero.
        const bool finishing = elapsed >= static_cast<double>(r->duration) - Engine::TIME_EPSILON;
        float value;
        if (finishing) {
            // The end value is taken as given, free of rounding from the interpolation.
            value = r->to;
        } else {
            // Started at 2.0 without delay for 0.5 seconds, a tween at 2.2 has t = 0.4; going
            // linearly from 1 to 0 its value is 0.6.
            const float t = static_cast<float>(elapsed / static_cast<double>(r->duration));
            value = r->from + (r->to - r->from) * Evaluate(r->ease, t);
        }
        // Copied before the call, because an update that starts a tween can reallocate the records
        // and leave r dangling.
        const UpdateMethod update = r->update;
        const CompleteMethod complete = r->complete;
        const std::uint32_t generation = r->generation;
        if (update) (target->*update)(value);
        if (!finishing) continue;
        r = &records[index]; // the update may have started tweens and moved the records
        if (!r->alive || r->generation != generation) continue; // cancelled by its own update
        // Cleared before the completion runs, so IsRunning already says false inside it.
        r->alive = false;
        const double nominalEnd = begin + static_cast<double>(r->duration);
        // The handle is checked again because the update may have destroyed the component. The
        // nominal end is passed so that a tween due at 2.5 but handled at 2.516 completes as of
        // 2.5, and chained tweens do not gather frame delays.
        if (complete && HandleTable::Resolve(r->component))
            engine.WithNominalTime(nominalEnd, [&] { (target->*complete)(); });
    }
    // Recycle the records of finished and cancelled tweens, keeping the start order.
    std::size_t out = 0;
    // Covers tweens added during the loop as well. Compacting in place works because out never
    // overtakes i.
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::uint32_t index = order[i];
        Record& r = records[index];
        if (r.alive) {
            order[out++] = index;
        } else {
            // Ids still held for the old tween stop matching before the slot is reused.
            ++r.generation;
            if (r.generation == 0) r.generation = 1;
            freeSlots.push_back(index);
        }
    }
    order.resize(out);
}

TweenStore& Tween::Store() {
    Engine* engine = Engine::Current();
    assert(engine && "no current engine");
    return engine->Tweens();
}

TweenId Tween::Start(Component* owner, float from, float to, float duration) {
    Engine* engine = Engine::Current();
    // Without an engine or an owner the caller gets a default id, whereas Store asserts that an
    // engine exists.
    if (!engine || !owner || !owner->Owner()) return {};
    // A marked object starts nothing: hand out a tween that is already over.
    TweenId id = engine->Tweens().Add(owner, from, to, duration, engine->Now(), engine->FrameCount());
    if (owner->Owner()->IsDestroying()) engine->Tweens().Cancel(id);
    return id;
}

void Tween::CancelAll(const SceneObject* object) { Store().CancelAll(object); }
void Tween::Cancel(TweenId id) { Store().Cancel(id); }
bool Tween::IsRunning(TweenId id) { return Store().IsRunning(id); }

} // namespace tw
