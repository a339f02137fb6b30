/*
 * Runs routines from a table of reusable records, with a separate list that keeps their start
 * order. Start takes over the coroutine frame and runs the first step; from then on Step resumes
 * it according to the wait its last co_await left in the promise. Each ending goes through Finish,
 * which postpones freeing the frame while the routine is inside its own step, and postpones
 * recycling the slot while Step walks the list.
 */
#include "engine/scene/RoutineScheduler.h"

#include <algorithm>

#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace tw {

namespace {
// The root counts as under itself; a null object is under nothing.
bool IsUnder(const SceneObject* object, const SceneObject* root) {
    for (; object; object = object->Parent())
        if (object == root) return true;
    return false;
}
} // namespace

RoutineScheduler::~RoutineScheduler() {
    for (auto& r : records)
        if (r.alive && r.coroutine) r.coroutine.destroy();
}

RoutineHandle RoutineScheduler::Start(Engine& engine, Component* owner, Routine routine) {
    // The frame belongs to the scheduler from here, so each early return below has to destroy it.
    auto coroutine = routine.Release();
    if (!coroutine || !owner || !owner->Owner()) {
        if (coroutine) coroutine.destroy();
        return {};
    }
    // An object being destroyed or inactive starts nothing.
    if (owner->Owner()->IsDestroying() || !owner->Owner()->ActiveInHierarchy()) {
        coroutine.destroy();
        return {};
    }
    std::uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(records.size());
        records.emplace_back();
    }
    Record& r = records[index];
    r.coroutine = coroutine;
    r.object = owner->Owner()->GetHandle();
    r.lastFrame = engine.FrameCount();
    r.alive = true;
    r.running = false;
    r.killed = false;
    order.push_back(index);
    // Built before the first step: if the routine already ends there, Finish raises the generation
    // and the returned handle reads as not running.
    RoutineHandle handle{index, r.generation};
    Resume(engine, index, engine.Now());
    return handle;
}

void RoutineScheduler::Resume(Engine& engine, std::uint32_t index, double nominal) {
    // A copy of the handle, since the step may start other routines and reallocate `records`.
    Routine::CoroutineHandle coroutine = records[index].coroutine;
    records[index].running = true;
    // Clears the previous wait, so that Step can't act on it again; the next co_await sets a new
    // one.
    coroutine.promise().wait = Routine::promise_type::Wait::None;
    engine.WithNominalTime(nominal, [&] { coroutine.resume(); });
    Record& r = records[index]; // the vector may have grown during the step
    // Must be cleared before Finish, which would otherwise only mark the routine as killed and
    // leave its frame allocated.
    r.running = false;
    r.lastFrame = engine.FrameCount();
    if (r.killed || coroutine.done()) Finish(index);
}

void RoutineScheduler::Finish(std::uint32_t index) {
    Record& r = records[index];
    if (!r.alive) return;
    if (r.running) { // ended from inside its own step: free the frame once it suspends
        r.killed = true;
        return;
    }
    r.coroutine.destroy();
    r.coroutine = {};
    r.alive = false;
    // Invalidates the handles given out for this run before the slot can be reused; 0 is skipped
    // because it marks an empty RoutineHandle.
    ++r.generation;
    if (r.generation == 0) r.generation = 1;
    // During Step the slot is held back until the loop is over. Recycling it at once would let
    // Start reuse the index and put it into `order` twice.
    if (!stepping) {
        order.erase(std::remove(order.begin(), order.end(), index), order.end());
        freeSlots.push_back(index);
    }
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (handle.index >= records.size()) return;
    Record& r = records[handle.index];
    if (r.alive && r.generation == handle.generation) Finish(handle.index);
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    if (handle.index >= records.size()) return false;
    const Record& r = records[handle.index];
    // A routine stopped from inside its own step counts as ended at once, though its frame still
    // exists until it suspends.
    return r.alive && !r.killed && r.generation == handle.generation;
}

void RoutineScheduler::StopAllUnder(const SceneObject* object) {
    for (std::size_t i = 0; i < records.size(); ++i) {
        Record& r = records[i];
        if (!r.alive) continue;
        auto* owner = static_cast<SceneObject*>(HandleTable::Resolve(r.object));
        // Also ends routines whose object no longer resolves, wherever that object was in the
        // tree.
        if (!owner || IsUnder(owner, object)) Finish(static_cast<std::uint32_t>(i));
    }
}

std::size_t RoutineScheduler::RunningCount() const {
    std::size_t n = 0;
    for (const auto& r : records)
        n += r.alive && !r.killed;
    return n;
}

void RoutineScheduler::Step(Engine& engine, double now, std::uint64_t frame) {
    stepping = true;
    // Routines started during this loop are appended and skipped: they ran their first step.
    const std::size_t count = order.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t index = order[i];
        Record& r = records[index];
        // Allows one step per frame: a routine started or resumed in frame 7 has lastFrame 7 and
        // is passed over until frame 8, even if its wait is already due.
        if (!r.alive || r.killed || r.lastFrame >= frame) continue;
        auto* owner = static_cast<SceneObject*>(HandleTable::Resolve(r.object));
        // Checked on each step, so a routine whose object went away or became inactive ends here
        // even if nobody stopped it.
        if (!owner || owner->IsDestroying() || !owner->ActiveInHierarchy()) {
            Finish(index);
            continue;
        }
        const auto& promise = r.coroutine.promise();
        if (promise.wait == Routine::promise_type::Wait::Frame) {
            Resume(engine, index, now);
        } else if (promise.wait == Routine::promise_type::Wait::Seconds &&
                   promise.wakeTime <= now + Engine::TIME_EPSILON) {
            // Resumes with the time it was due, not the frame's time: a wait due at 10.8 but
            // reached at 10.81 lets a following 0.8 second wait end at 11.6, not 11.61.
            Resume(engine, index, promise.wakeTime);
        }
    }
    stepping = false;
    // Drop finished records from the order list and recycle their slots.
    std::size_t out = 0;
    // Compacts in place, keeping the start order of the routines still alive, including those
    // appended during the loop.
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::uint32_t index = order[i];
        if (records[index].alive)
            order[out++] = index;
        else
            freeSlots.push_back(index);
    }
    order.resize(out);
}

void WaitForSeconds::await_suspend(Routine::CoroutineHandle h) const noexcept {
    auto& p = h.promise();
    p.wait = Routine::promise_type::Wait::Seconds;
    Engine* engine = Engine::Current();
    // Now() is the nominal time while a step runs, which is what keeps chained waits from
    // drifting. With no current engine the wait counts from 0.
    p.wakeTime = (engine ? engine->Now() : 0.0) + static_cast<double>(seconds);
}

void NextFrame::await_suspend(Routine::CoroutineHandle h) const noexcept {
    h.promise().wait = Routine::promise_type::Wait::Frame;
}

} // namespace tw
