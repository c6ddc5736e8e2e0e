// Timed routines: C++20 coroutines that wait seconds of scaled game time.
//   Routine ResetTapped() { co_await Wait(0.1f); counter = 0; }
//   StartRoutine(ResetTapped());
// A routine runs at once up to its first wait; the engine resumes it in the frame step after
// its wait is over. Routines end with their object (destroyed or deactivated).
#pragma once

#include <cstdint>
#include <exception>
#include <utility>
#include <vector>
#include "engine/core/Coroutine.h"

namespace engine {

class Routine {
public:
    struct promise_type {
        double wakeAt = 0;         // scaled game time at which the wait is over
        int64_t suspendFrame = 0;  // a wait always lasts into a later frame
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    // Hands the coroutine over to the scheduler.
    Handle Release() { return std::exchange(m_handle, {}); }

private:
    explicit Routine(Handle handle) : m_handle(handle) {}
    void Reset() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    Handle m_handle{};
};

// co_await Wait(seconds): seconds of scaled game time (time scale 0 stops the wait).
struct Wait {
    explicit Wait(float waitSeconds) : seconds(waitSeconds) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const noexcept;
    void await_resume() const noexcept {}
};

// The running routines of every component, resumed in frame step 6.
class RoutineScheduler {
public:
    using OwnerId = uint64_t;
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler() { StopAll(); }

    // Runs the routine to its first wait; the owner's object id ends it later.
    void Start(Routine routine, OwnerId owner, class Component* component);
    void ResumeDue();
    void StopOwnedBy(OwnerId owner);
    void StopComponent(const class Component* component);
    void StopAll();
    size_t running() const;

private:
    struct Entry {
        Routine::Handle handle;
        OwnerId owner;
        const class Component* component;
    };
    // Resumes one routine; false once it has finished (it is then destroyed).
    bool Step(Entry& entry);
    void Stop(Entry& entry);
    std::vector<Entry> m_entries;
    Routine::Handle m_current{};
    bool m_stopCurrent = false;
};

}  // namespace engine
