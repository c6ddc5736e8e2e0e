// Helpers shared by the core suites: a behaviour that records its callbacks, a log collector
// and a temporary folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"

namespace coretest {

constexpr float kFrame = 1.0f / 60.0f;

// Writes "Object.Callback" into one shared list for every callback it gets; hooks let a test
// act from inside a callback. Registered as "CoreProbe" with the field "counter".
class Probe : public engine::Behaviour {
public:
    int32_t counter = 0;
    std::function<void(Probe&)> onAwake, onStart, onFixedUpdate, onUpdate, onDestroy;

    static inline std::vector<std::string> events;
    // The events since the last call.
    static std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }

    // Public so routines can be started from a test.
    using engine::Behaviour::StartRoutine;

protected:
    void Awake() override { Run("Awake", onAwake); }
    void OnEnable() override { Record("OnEnable"); }
    void Start() override { Run("Start", onStart); }
    void FixedUpdate() override { Run("FixedUpdate", onFixedUpdate); }
    void Update() override { Run("Update", onUpdate); }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override { Run("OnDestroy", onDestroy); }

private:
    void Record(const char* callback) { events.push_back(gameObject().name + "." + callback); }
    void Run(const char* callback, const std::function<void(Probe&)>& hook) {
        Record(callback);
        if (hook) hook(*this);
    }
};

// Collects every log line written while it lives.
class LogCapture {
public:
    LogCapture() {
        m_id = engine::Log::AddListener([this](engine::LogLevel level, const std::string& line) {
            lines.push_back(line);
            levels.push_back(level);
        });
    }
    ~LogCapture() { engine::Log::RemoveListener(m_id); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Lines holding the fragment.
    int CountWith(const std::string& fragment) const {
        int n = 0;
        for (auto& line : lines) n += line.find(fragment) != std::string::npos;
        return n;
    }
    std::string All() const {
        std::string out;
        for (auto& line : lines) out += line + "\n";
        return out;
    }

    std::vector<std::string> lines;
    std::vector<engine::LogLevel> levels;

private:
    int m_id = 0;
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tiptoe-core-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a temporary folder";
        m_path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& relative) const { return m_path + "/" + relative; }

    // Writes text to a file below the folder, making the folders on the way.
    void Write(const std::string& relative, const std::string& text) const {
        std::filesystem::path file = m_path + "/" + relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

private:
    std::string m_path;
};

}  // namespace coretest
