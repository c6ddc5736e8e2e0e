// Log lines: counted per text, printed once each, handed to every listener.
#include "engine/core/Log.h"

#include <cstdio>
#include <map>

namespace engine {
namespace {

// Keeps one shared record of log lines behind the static Log functions. Write counts a line by its
// exact text, prints it to stderr on its first occurrence if the level allows, then hands it to
// the listeners whether printed or not. PrintRepeatSummary reads the same counts to report
// repeats. Reset clears the counts but leaves the print level and the listeners.
struct LogState {
    LogLevel printLevel = LogLevel::Warning;
    std::unordered_map<std::string, std::pair<LogLevel, int>> counts;
    std::map<int, Log::Listener> listeners;
    int nextListener = 1;
};

LogState& State() {
    // Built on first use, so other static initialisers can already log.
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return "debug: ";
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
    case LogLevel::Off: return "";
    }
    return "";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
    auto& state = State();
    std::string text(line);
    auto& entry = state.counts[text];
    // The latest level wins for a repeated text, and the summary uses it.
    entry.first = level;
    int count = ++entry.second;
    // Off ranks highest, so a print level of Off would still let a line of level Off pass the
    // first test; the second stops it.
    if (level >= state.printLevel && level != LogLevel::Off && count == 1) {
        std::fprintf(stderr, "%s%s\n", Prefix(level), text.c_str());
    }
    // Copy: a listener may remove itself.
    auto listeners = state.listeners;
    // Runs in order of id, thus of registration; a listener removed during this loop still gets
    // the current line.
    for (auto& [id, listener] : listeners) listener(level, text);
}

void Log::SetPrintLevel(LogLevel level) { State().printLevel = level; }
LogLevel Log::printLevel() { return State().printLevel; }

bool Log::ParseLevel(std::string_view word, LogLevel& out) {
    static const std::pair<std::string_view, LogLevel> kLevels[] = {{"debug", LogLevel::Debug},
                                                                    {"info", LogLevel::Info},
                                                                    {"warning", LogLevel::Warning},
                                                                    {"error", LogLevel::Error},
                                                                    {"off", LogLevel::Off}};
    for (auto& [name, level] : kLevels) {
        if (word == name) {
            out = level;
            return true;
        }
    }
    // out is left untouched when no word matches.
    return false;
}

int Log::AddListener(Listener listener) {
    auto& state = State();
    // Ids start at 1 and are not reused after a removal.
    int id = state.nextListener++;
    state.listeners[id] = std::move(listener);
    return id;
}

void Log::RemoveListener(int id) { State().listeners.erase(id); }

int Log::Count(const std::string& line) {
    auto& counts = State().counts;
    // find, not [], so that asking about an unknown line adds no entry.
    auto it = counts.find(line);
    return it == counts.end() ? 0 : it->second.second;
}

void Log::PrintRepeatSummary() {
    auto& state = State();
    for (auto& [line, entry] : state.counts) {
        auto [level, count] = entry;
        if (count > 1 && level >= state.printLevel && level != LogLevel::Off) {
            // Five writes give "4 more times", as the first is not a repeat.
            std::fprintf(stderr, "(%d more times) %s%s\n", count - 1, Prefix(level), line.c_str());
        }
    }
}

void Log::Reset() { State().counts.clear(); }

}  // namespace engine
