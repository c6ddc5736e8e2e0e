// The routine scheduler: waits on scaled game time, ends routines with their objects.
#include "engine/core/Routine.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
constexpr double kWaitSlack = 1e-5;  // frame times add up in float: 6 × 1/60 s is a hair short of 0.1 s
}

void Wait::await_suspend(Routine::Handle handle) const noexcept {
    handle.promise().wakeAt = Time::time() + seconds;
    handle.promise().suspendFrame = Time::frameCount();
}

void RoutineScheduler::Start(Routine routine, OwnerId owner, Component* component) {
    Entry entry{routine.Release(), owner, component};
    if (!entry.handle) return;
    // Listed before its first step, so a stop from inside that step (its object switched off)
    // finds it. Entries are only appended while routines run: the index holds.
    m_entries.push_back(entry);
    size_t index = m_entries.size() - 1;
    if (!Step(entry)) m_entries[index].handle = {};
}

bool RoutineScheduler::Step(Entry& entry) {
    Routine::Handle outer = std::exchange(m_current, entry.handle);
    bool stopOuter = std::exchange(m_stopCurrent, false);
    entry.handle.resume();
    bool stopped = std::exchange(m_stopCurrent, stopOuter);
    m_current = outer;
    auto& promise = entry.handle.promise();
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& error) {
            if (entry.component) Component::ReportFault(*entry.component, "routine", error);
        } catch (...) {
        }
        promise.error = nullptr;
    }
    if (entry.handle.done() || stopped) {
        entry.handle.destroy();
        entry.handle = {};
        return false;
    }
    return true;
}

void RoutineScheduler::ResumeDue() {
    const double now = Time::time();
    const int64_t frame = Time::frameCount();
    // Routines started while resuming are appended and wait for a later frame.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (!m_entries[i].handle) continue;
        auto& promise = m_entries[i].handle.promise();
        if (promise.suspendFrame >= frame || now + kWaitSlack < promise.wakeAt) continue;
        Entry entry = m_entries[i];
        bool alive = Step(entry);
        // Step may have appended entries: index again.
        if (!alive) m_entries[i].handle = {};
    }
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.handle; }),
                    m_entries.end());
}

// A routine may stop its own object's routines while it runs: the running one is only
// marked, and destroyed once it has suspended.
void RoutineScheduler::Stop(Entry& entry) {
    if (entry.handle == m_current) {
        m_stopCurrent = true;
    } else {
        entry.handle.destroy();
    }
    entry.handle = {};
}

void RoutineScheduler::StopOwnedBy(OwnerId owner) {
    for (auto& entry : m_entries) {
        if (entry.handle && entry.owner == owner) Stop(entry);
    }
}

void RoutineScheduler::StopComponent(const Component* component) {
    for (auto& entry : m_entries) {
        if (entry.handle && entry.component == component) Stop(entry);
    }
}

void RoutineScheduler::StopAll() {
    for (auto& entry : m_entries) {
        if (entry.handle) entry.handle.destroy();
    }
    m_entries.clear();
}

size_t RoutineScheduler::running() const {
    return std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return bool(e.handle); });
}

}  // namespace engine
