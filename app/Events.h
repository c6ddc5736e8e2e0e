// What happened while the game ran: log lines, loads requested, scenes started, sounds,
// prefs written, time-scale changes. The scenario runner counts them since its last mark;
// --trace writes each as one JSON line.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Json.h"

namespace engine {
class Engine;
}

namespace app {

struct Event {
    int64_t frame;
    double time;
    std::string kind;  // "log", "load", "scene", "sound", "prefs", "timeScale", "tap" (a scenario's)
    engine::Json value;
};

class EventRecorder {
public:
    // Listens to every source for as long as it lives; writes traceFile when given.
    EventRecorder(engine::Engine& engine, const std::string& traceFile, bool keepEvents);
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;
    ~EventRecorder();

    bool traceOpen() const { return m_traceFailed == false; }
    // Closes the trace; false when any of it could not be written (a full disk, a bad path).
    bool FinishTrace();
    const std::vector<Event>& events() const { return m_events; }
    // Events from this index on count as "since the last mark".
    void Mark() { m_mark = m_events.size(); }
    int CountSinceMark(const std::string& kind, const engine::Json& value) const;
    int CountSinceMark(const std::string& kind) const;

    void Record(std::string kind, engine::Json value);

private:
    engine::Engine& m_engine;
    std::vector<Event> m_events;
    size_t m_mark = 0;
    void TraceFailed();

    std::string m_traceFile;
    std::ofstream m_trace;
    bool m_traceFailed = false;
    int m_logListener = 0;
    bool m_keep;
};

}  // namespace app
