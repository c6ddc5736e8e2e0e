// The content validator (tiptoe --validate): loads every scene of the build list and reports
// what would fail in play, one line per finding naming file and object: references left
// unset, tags no code compares, button and flowchart calls to operations that do not exist,
// flowchart variables no flowchart holds, devices and exits the player cannot walk to.
// A build-list name without a file is a warning; every other finding fails the run.
#pragma once

#include <string>
#include <vector>

#include "app/Options.h"

namespace app {

struct Finding {
    std::string file;
    std::string object;  // "" for the file as a whole
    std::string message;
    bool warning = false;

    std::string Text() const;
};

// The findings of every scene of the build list, in build order.
std::vector<Finding> ValidateBuild(const Options& options);
// Prints each finding and a closing summary line; 1 when any finding is not a warning.
int RunValidator(const Options& options);

}  // namespace app
