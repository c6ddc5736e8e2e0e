// The engine's log: the game's debug lines, warnings and configuration faults.
// Every line reaches the listeners (trace, scenario counts); printing to stderr follows the
// verbosity the user picks, and a line repeated word for word is counted, not reprinted.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error, Off };

class Log {
public:
    using Listener = std::function<void(LogLevel, const std::string&)>;

    static void Debug(std::string_view line) { Write(LogLevel::Debug, line); }
    static void Info(std::string_view line) { Write(LogLevel::Info, line); }
    static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
    static void Error(std::string_view line) { Write(LogLevel::Error, line); }
    static void Write(LogLevel level, std::string_view line);

    // Lines below this level are kept for listeners but not printed.
    static void SetPrintLevel(LogLevel level);
    static LogLevel printLevel();
    // "debug", "info", "warning", "error", "off"; false for any other word.
    static bool ParseLevel(std::string_view word, LogLevel& out);

    static int AddListener(Listener listener);
    static void RemoveListener(int id);

    // How often this exact line was written since the start (or the last Reset).
    static int Count(const std::string& line);
    // Prints "(N more times) line" for every line that was held back; used at exit.
    static void PrintRepeatSummary();
    static void Reset();
};

}  // namespace engine
