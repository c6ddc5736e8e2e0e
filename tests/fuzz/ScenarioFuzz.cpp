// Scenario files from the fuzzer, played against a tiny fixture scene: the runner ends every
// one with exit 0, 1 or 2. Inputs that would run past kMaxFrames are skipped before playing,
// so each run stays short.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/Options.h"
#include "app/Scenario.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace {

using engine::Json;

constexpr double kMaxFrames = 600;

// Frames the steps would run at the scenario's frame time; infinity when unbounded.
double FramesAsked(const Json& scenario) {
    double frameTime = 1.0 / 60.0;
    if (scenario.contains("frameTime") && scenario["frameTime"].is_number())
        frameTime = scenario["frameTime"].get<double>();
    if (!(frameTime > 0)) return 0;  // the runner refuses it before playing
    if (!scenario.contains("steps") || !scenario["steps"].is_array()) return 0;
    const Json& steps = scenario["steps"];
    double frames = 0;
    for (auto& step : steps) {
        if (!step.is_object()) continue;
        for (const char* key : {"frames", "seconds", "within", "hold"}) {
            if (!step.contains(key) || !step[key].is_number()) continue;
            double value = std::fabs(step[key].get<double>());
            frames += std::string(key) == "frames" ? value : value / frameTime;
        }
        frames += 1;  // a step that acts at once still costs a little
    }
    return std::isfinite(frames) ? frames : INFINITY;
}

// One scenario file for the whole run, removed when the fuzzer exits.
struct TempFile {
    std::string path =
        (std::filesystem::temp_directory_path() / ("tiptoe-fuzz-scenario-" + std::to_string(::getpid()) + ".json"))
            .string();
    ~TempFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetPrintLevel(engine::LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Json scenario = Json::parse(data, data + size, nullptr, false);
    if (scenario.is_discarded()) {
        scenario = Json();  // the runner's own parse error path still runs below
    } else if (scenario.is_object()) {
        if (FramesAsked(scenario) > kMaxFrames) return 0;
        scenario.erase("scene");
        scenario["sceneFile"] = TIPTOE_FUZZ_DIR "/fixtures/scenario_scene.json";
    }
    static const TempFile temp;
    const std::string& file = temp.path;
    {
        std::ofstream out(file, std::ios::trunc);
        if (scenario.is_null()) out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        else out << scenario.dump();
    }
    app::Options options;
    int code = app::RunScenario(file, options);
    if (code < 0 || code > 2) __builtin_trap();
    return 0;
}
