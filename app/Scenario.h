// The scenario runner: plays a scenario file (the project's end-to-end test format) headless
// at a fixed frame time and checks its expectations. Exit codes: 0 every expectation held;
// 1 "scenario FILE: step N (note): wanted X, got Y"; 2 an invalid scenario.
//
// StepPlayer plays the same steps one at a time against an engine its owner runs (the
// play-test driver), limited to the actions and tap targets its rules allow.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "app/Options.h"
#include "engine/core/Json.h"

namespace engine {
class Engine;
}

namespace app {

class EventRecorder;

int RunScenario(const std::string& file, const Options& options);

struct StepRules {
    std::set<std::string> actions;     // "tap", "seconds", ...
    std::set<std::string> tapTargets;  // "screen", "world", "object"
};

class StepPlayer {
public:
    StepPlayer(engine::Engine& engine, EventRecorder& events, const Options& options, StepRules rules);
    ~StepPlayer();
    StepPlayer(const StepPlayer&) = delete;
    StepPlayer& operator=(const StepPlayer&) = delete;

    // Checks the step and plays it: "" when it played, otherwise why not in one line.
    std::string Play(const engine::Json& step);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace app
