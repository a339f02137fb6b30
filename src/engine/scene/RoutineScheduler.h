#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"

namespace tw {

class Engine;
class Component;
class SceneObject;

// Owns the coroutine frames of all running routines and resumes them when they are due.
class RoutineScheduler {
public:
    ~RoutineScheduler();

    RoutineHandle Start(Engine& engine, Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    bool IsRunning(RoutineHandle handle) const;
    // Ends every routine whose object is this one or below it.
    void StopAllUnder(const SceneObject* object);
    std::size_t RunningCount() const;

    // Resumes every routine that is due at `now` and was not started or resumed this frame.
    void Step(Engine& engine, double now, std::uint64_t frame);

private:
    struct Record {
        Routine::CoroutineHandle coroutine;
        Handle object;
        std::uint64_t lastFrame = 0;
        std::uint32_t generation = 1;
        bool alive = false;
        bool running = false;
        bool killed = false;
    };
    void Resume(Engine& engine, std::uint32_t index, double nominal);
    void Finish(std::uint32_t index);

    std::vector<Record> records;
    std::vector<std::uint32_t> freeSlots;
    std::vector<std::uint32_t> order; // running routines in the order they were started
    bool stepping = false;
};

} // namespace tw
