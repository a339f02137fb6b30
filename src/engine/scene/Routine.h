#pragma once

#include "engine/system/Coroutine.h"
#include <cstdint>
#include <exception>
#include <utility>

namespace tw {

// A timed routine: a C++20 coroutine owned by a component's scene object. Write routines as
// member functions (or free functions taking parameters by value), never as capturing lambdas,
// and after every co_await reach other objects only through Refs.
//
//   Routine QuickGameController::WaitToShowNextQuestion() {
//       co_await WaitForSeconds(0.8f);
//       ...
//   }
//
// Start one with Component::StartRoutine: the first step runs at once. A routine ends after its
// last step, when stopped by its handle, or when its object is deactivated or destroyed; an
// ended routine is never resumed and its frame is freed.
class Routine {
public:
    struct promise_type {
        enum class Wait { None, Seconds, Frame };
        Wait wait = Wait::None;
        double wakeTime = 0.0;

        Routine get_return_object() {
            return Routine(co::coroutine_handle<promise_type>::from_promise(*this));
        }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        // The game throws nothing of its own; anything else is a fault of the platform.
        void unhandled_exception() noexcept { std::terminate(); }
    };
    using CoroutineHandle = co::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle) handle.destroy();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle) handle.destroy();
    }

    // Hands the coroutine to the scheduler, which owns it from then on.
    CoroutineHandle Release() { return std::exchange(handle, {}); }

private:
    explicit Routine(CoroutineHandle h) : handle(h) {}
    CoroutineHandle handle;
};

// Suspends the routine for a number of seconds counted from the nominal time of the step that
// awaits it, so chained waits do not drift. Due in the next frame at the earliest.
struct WaitForSeconds {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::CoroutineHandle h) const noexcept;
    void await_resume() const noexcept {}
};

// Suspends the routine until the next frame's routine phase.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::CoroutineHandle h) const noexcept;
    void await_resume() const noexcept {}
};

struct RoutineHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

} // namespace tw
