#include "engine/scene/TweenStore.h"

#include <algorithm>
#include <cassert>

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace tw {

// out[i] = 2^(-10 t[i]): the exponential term of easeOutExpo, for a whole frame at once.
void TweenStore::ExpoTerms(const float* t, float* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        out[i] = detail::Exp2NonPositive(-10.f * t[i]);
}

TweenId TweenStore::Add(Component* owner, float from, float to, float duration, double start,
                        std::uint64_t frame) {
    std::uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(records.size());
        records.emplace_back();
        calls.emplace_back();
        extras.emplace_back();
    }
    Record& r = records[index];
    Call& c = calls[index];
    c = Call{};
    Extra& e = extras[index];
    const std::uint32_t generation = e.generation;
    r = Record{};
    e = Extra{};
    e.generation = generation;
    e.object = owner->Owner()->GetHandle();
    c.component = owner->GetHandle();
    c.target = owner;
    r.from = from;
    r.to = to;
    r.duration = duration;
    r.start = start;
    r.startFrame = static_cast<std::uint32_t>(frame);
    r.alive = true;
    order.push_back(index);
    return {index, generation};
}

TweenStore::Record* TweenStore::Get(TweenId id) {
    if (id.index >= records.size()) return nullptr;
    Record& r = records[id.index];
    return r.alive && extras[id.index].generation == id.generation ? &r : nullptr;
}

void TweenStore::Cancel(TweenId id) {
    if (Record* r = Get(id)) {
        r->alive = false;
        anyEnded = true;
    }
}

void TweenStore::CancelAll(const SceneObject* object) {
    if (!object) return;
    const Handle h = object->GetHandle();
    for (std::uint32_t index : order)
        if (extras[index].object == h && records[index].alive) {
            records[index].alive = false;
            anyEnded = true;
        }
}

bool TweenStore::IsRunning(TweenId id) const {
    if (id.index >= records.size()) return false;
    return records[id.index].alive && extras[id.index].generation == id.generation;
}

std::size_t TweenStore::RunningCount() const {
    std::size_t n = 0;
    for (std::uint32_t index : order)
        n += records[index].alive;
    return n;
}

void TweenStore::Reserve(std::size_t n) {
    records.reserve(n);
    calls.reserve(n);
    extras.reserve(n);
    exps.reserve(n);
    phases.reserve(n);
    values.reserve(n);
    freeSlots.reserve(n);
    order.reserve(n);
}

void TweenStore::Step(Engine& engine, double now, std::uint64_t frame) {
    // Tweens started during this loop (by completions) are appended and wait for the next frame.
    const std::size_t count = order.size();
    // First passes, pure arithmetic: where each tween stands. Keeping the callbacks out of
    // these loops lets the processor overlap many tweens, and the exponential of easeOutExpo,
    // the common curve, is computed for all of them in one branch-free (vectorisable) loop.
    phases.resize(count);
    values.resize(count);
    exps.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Record& r = records[order[i]];
        Phase phase = Phase::Idle;
        float t = 0.f;
        // Started in an earlier frame (compared on the low bits, safe across wrap-around).
        if (r.alive && static_cast<std::int32_t>(static_cast<std::uint32_t>(frame) - r.startFrame) > 0) {
            const double elapsed = now - (r.start + static_cast<double>(r.delay));
            if (elapsed >= static_cast<double>(r.duration) - Engine::TIME_EPSILON) {
                phase = Phase::Finishing;
                t = 1.f;
            } else if (elapsed >= -Engine::TIME_EPSILON) {
                phase = Phase::Running;
                t = std::clamp(static_cast<float>(elapsed) / r.duration, 0.f, 1.f);
            }
        }
        phases[i] = phase;
        values[i] = t;
    }
    ExpoTerms(values.data(), exps.data(), count);
    // Second pass: the calls. A callback may cancel tweens or start new ones (appended to the
    // order and left for the next frame), so each record is checked again before its call.
    for (std::size_t i = 0; i < count; ++i) {
        if (phases[i] == Phase::Idle) continue;
        const std::uint32_t index = order[i];
        Record* r = &records[index];
        if (!r->alive) continue;
        // The component lives exactly as long as its object, so its handle answers for both;
        // an object marked for destruction has had its tweens cancelled already.
        const Call& call = calls[index];
        Component* target = HandleTable::Resolve(call.component) ? call.target : nullptr;
        if (!target) {
            r->alive = false; // its object is gone: end silently
            anyEnded = true;
            continue;
        }
        const UpdateMethod update = call.update;
        if (phases[i] == Phase::Running) {
            const float t = values[i];
            const float eased =
                r->ease == Ease::OutExpo ? (t > 0.f ? 1.f - exps[i] : 0.f) : Evaluate(r->ease, t);
            if (update) (target->*update)(r->from + (r->to - r->from) * eased);
            continue;
        }
        const CompleteMethod complete = extras[index].complete;
        const double nominalEnd = r->start + static_cast<double>(r->delay) + static_cast<double>(r->duration);
        if (update) (target->*update)(r->to);
        const Handle component = call.component;
        r = &records[index];     // the update may have started tweens and moved the records
        if (!r->alive) continue; // cancelled by its own update
        r->alive = false;
        anyEnded = true;
        if (complete && HandleTable::Resolve(component))
            engine.WithNominalTime(nominalEnd, [&] { (target->*complete)(); });
    }
    // Recycle the records of finished and cancelled tweens, keeping the start order.
    if (!anyEnded) return;
    anyEnded = false;
    std::size_t out = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::uint32_t index = order[i];
        if (records[index].alive) {
            order[out++] = index;
        } else {
            Extra& e = extras[index];
            ++e.generation;
            if (e.generation == 0) e.generation = 1;
            freeSlots.push_back(index);
        }
    }
    order.resize(out);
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
    if (auto* c = Store().GetCall(id)) c->update = method;
}
void Tween::SetComplete(TweenId id, CompleteMethod method) {
    if (auto* e = Store().GetExtra(id)) e->complete = method;
}
void Tween::SetEase(TweenId id, Ease ease) {
    if (auto* r = Store().Get(id)) r->ease = ease;
}
void Tween::SetDelay(TweenId id, float seconds) {
    if (auto* r = Store().Get(id)) r->delay = seconds;
}

} // namespace tw
