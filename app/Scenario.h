// The scenario runner: plays a scenario file (the project's end-to-end test format) headless
// at a fixed frame time and checks its expectations. Exit codes: 0 every expectation held;
// 1 "scenario FILE: step N (note): wanted X, got Y"; 2 an invalid scenario.
#pragma once

#include <string>

#include "app/Options.h"

namespace app {

int RunScenario(const std::string& file, const Options& options);

}  // namespace app
