// Event recording from the engine's listeners.
#include "app/Events.h"

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"

namespace app {
namespace {
EventRecorder* g_recorder = nullptr;  // the C-style listeners (time scale, prefs) reach it here
}

// Allows for one recorder at a time: g_recorder and the Set...Listener calls are shared, and the
// destructor clears them whoever set them.
EventRecorder::EventRecorder(engine::Engine& engine, const std::string& traceFile, bool keepEvents)
    : m_engine(engine), m_keep(keepEvents) {
    g_recorder = this;
    // Opened before the listeners are added, so the error line of a failed open does not come back
    // into Record.
    if (!traceFile.empty()) {
        m_traceFile = traceFile;
        m_trace.open(traceFile, std::ios::trunc);
        if (!m_trace) TraceFailed();
    }
    m_logListener =
        engine::Log::AddListener([this](engine::LogLevel, const std::string& line) { Record("log", line); });
    engine.scenes().SetRequestListener([this](const std::string& name) { Record("load", name); });
    engine.SetSceneListener([this](engine::Scene& scene) { Record("scene", scene.name()); });
    engine::Audio::SetPlayListener([this](const std::string& clip, bool) { Record("sound", clip); });
    engine::Time::SetScaleListener([](float scale) {
        if (g_recorder) g_recorder->Record("timeScale", scale);
    });
    engine::Prefs::SetWriteListener([](const std::string& key, int value) {
        if (g_recorder) g_recorder->Record("prefs", engine::Json{{"key", key}, {"value", value}});
    });
}

// The callbacks hold this, so they go before the members do. The engine is used here and must
// outlive the recorder.
EventRecorder::~EventRecorder() {
    engine::Log::RemoveListener(m_logListener);
    m_engine.scenes().SetRequestListener(nullptr);
    m_engine.SetSceneListener(nullptr);
    engine::Audio::SetPlayListener(nullptr);
    engine::Time::SetScaleListener(nullptr);
    engine::Prefs::SetWriteListener(nullptr);
    g_recorder = nullptr;
}

// Closes the trace first, so the error line it logs is not written to it again.
void EventRecorder::TraceFailed() {
    if (m_traceFailed) return;
    m_traceFailed = true;
    if (m_trace.is_open()) m_trace.close();
    engine::Log::Error("cannot write the trace file " + m_traceFile);
}

bool EventRecorder::FinishTrace() {
    if (m_trace.is_open()) {
        // Closing writes out what is still buffered, so a failure can first show here. A second
        // call finds the stream closed and returns the same result.
        m_trace.close();
        if (m_trace.fail()) TraceFailed();
    }
    return !m_traceFailed;
}

void EventRecorder::Record(std::string kind, engine::Json value) {
    Event event{engine::Time::frameCount(), engine::Time::unscaledTime(), std::move(kind), std::move(value)};
    if (m_trace.is_open()) {
        // The ordered type keeps the keys as inserted: frame, t, event, value.
        nlohmann::ordered_json line;
        line["frame"] = event.frame;
        line["t"] = event.time;
        line["event"] = event.kind;
        line["value"] = event.value;
        // Text that is not UTF-8 (a name from a file, a cut line) is written with U+FFFD in
        // place of the bad bytes: a trace write never throws.
        m_trace << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
        // Flushed line by line, so the file is complete up to the last event if the process dies,
        // and a failed write is noticed at once.
        m_trace.flush();
        if (!m_trace) TraceFailed();
    }
    if (m_keep) m_events.push_back(std::move(event));
}

// Needs keepEvents, or there is nothing to count. With the mark at 3 and five events kept, indices
// 3 and 4 are compared. The whole value must match: for "prefs" that is the object with both key
// and value.
int EventRecorder::CountSinceMark(const std::string& kind, const engine::Json& value) const {
    int count = 0;
    for (size_t i = m_mark; i < m_events.size(); ++i) {
        if (m_events[i].kind == kind && m_events[i].value == value) ++count;
    }
    return count;
}

int EventRecorder::CountSinceMark(const std::string& kind) const {
    int count = 0;
    for (size_t i = m_mark; i < m_events.size(); ++i) {
        if (m_events[i].kind == kind) ++count;
    }
    return count;
}

}  // namespace app
