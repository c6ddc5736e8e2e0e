// The tiptoe command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace app {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool fullscreen = false;
    int width = 1280;
    int height = 720;
    std::string scene;           // "" for the first of the build list
    std::optional<long> frames;  // headless: run this many frames and exit
    engine::LogLevel logLevel = engine::LogLevel::Warning;
    std::string scenario;
    std::string trace;
    std::string screenshot;
    std::string assets;   // "" for the built-in assets folder
    std::string dataDir;  // "" for the user's data folder
    bool validate = false;
    bool drive = false;  // the play-test driver: one command a line on stdin
    std::optional<unsigned long> monkeySeed;
    double monkeySeconds = 120;
    std::optional<unsigned long> jitterSeed;  // scenario taps and presses land late and off target
};

// Parses argv; on a bad argument returns false with a one-line message in error.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
std::string UsageText();

}  // namespace app
