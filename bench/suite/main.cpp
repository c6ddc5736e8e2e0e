// tiptoe-bench: the game's own engine and components under a stopwatch.
//   tiptoe-bench arena --guards N [--frames 600] [--warmup 60] [--trace FILE]
//   tiptoe-bench levels [--frames 600]
//   tiptoe-bench render --scene NAME [--size WxH] [--frames 300]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "Arena.h"
#include "Measure.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/nav/NavigationWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSystem.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrameTime = 1.0f / 60.0f;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Args {
    std::string mode;
    int guards = 1000;
    int frames = -1;
    int warmup = 60;
    std::string scene;
    std::string trace;
    int width = 1280, height = 720;
};

bool Parse(int argc, char** argv, Args& args) {
    if (argc < 2) return false;
    args.mode = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return false;
        std::string v = argv[++i];
        if (a == "--guards") args.guards = std::atoi(v.c_str());
        else if (a == "--frames") args.frames = std::atoi(v.c_str());
        else if (a == "--warmup") args.warmup = std::atoi(v.c_str());
        else if (a == "--scene") args.scene = v;
        else if (a == "--trace") args.trace = v;
        else if (a == "--size") {
            if (std::sscanf(v.c_str(), "%dx%d", &args.width, &args.height) != 2) return false;
        } else return false;
    }
    return args.guards > 0 && args.warmup >= 0 && args.width >= 64 && args.height >= 64;
}

// What a trace tells of a frame besides its wall time: its start on the steady clock and the
// processor time this thread spent in it (the wall time less what other processes took).
struct FrameMarks {
    std::vector<Clock::time_point> starts;
    std::vector<double> cpuMs;
};

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// Runs frames and returns their wall times in milliseconds.
std::vector<double> TimeFrames(engine::Engine& engine, int frames, FrameMarks* marks = nullptr) {
    std::vector<double> ms;
    ms.reserve(size_t(frames));
    for (int i = 0; i < frames; ++i) {
        const double cpu = marks ? ThreadCpuMs() : 0;
        auto start = Clock::now();
        engine.RunFrame(kFrameTime);
        ms.push_back(Ms(Clock::now() - start));
        if (!marks) continue;
        marks->starts.push_back(start);
        marks->cpuMs.push_back(ThreadCpuMs() - cpu);
    }
    return ms;
}

int Arena(const Args& args) {
    int frames = args.frames < 0 ? 600 : args.frames;
    engine::Engine engine;
    auto scene = engine.scenes().loader().LoadJson(bench::ArenaScene(args.guards), "arena", 0);
    engine.StartScene(std::move(scene));
    for (int i = 0; i < args.warmup; ++i) engine.RunFrame(kFrameTime);
    auto* physics = engine.Find<engine::PhysicsWorld>();
    uint64_t castsBefore = physics ? physics->castCount() : 0;
    auto start = Clock::now();
    FrameMarks marks;
    auto ms = TimeFrames(engine, frames, args.trace.empty() ? nullptr : &marks);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    uint64_t casts = physics ? physics->castCount() - castsBefore : 0;
    if (!args.trace.empty()) {
        // One line a timed frame, counted from the first after the warm-up: its number, its start
        // in seconds on the monotonic clock (as `perf record -k CLOCK_MONOTONIC` stamps samples,
        // so a profile can be cut to chosen frames), its wall and its processor milliseconds.
        if (FILE* out = std::fopen(args.trace.c_str(), "w")) {
            for (size_t i = 0; i < ms.size(); ++i) {
                const double at = std::chrono::duration<double>(marks.starts[i].time_since_epoch()).count();
                std::fprintf(out, "%zu %.6f %.4f %.4f\n", i, at, ms[i], marks.cpuMs[i]);
            }
            std::fclose(out);
        }
    }
    auto stats = bench::Summarise(ms);
    auto* nav = engine.Find<engine::NavigationWorld>();
    std::printf(
        "arena N=%d ms_per_frame=%.3f p99_ms=%.3f casts_per_s=%.0f peak_rss_mb=%.1f median_ms=%.3f on_mesh=%d\n",
        args.guards, stats.meanMs, stats.p99Ms, seconds > 0 ? double(casts) / seconds : 0.0, bench::PeakRssMb(),
        stats.medianMs, nav ? nav->crowdSize() : 0);
    return 0;
}

int Levels(const Args& args) {
    int frames = args.frames < 0 ? 600 : args.frames;
    int failures = 0;
    std::vector<std::string> names;
    {
        engine::Engine probe;
        names = probe.scenes().buildList();
    }
    for (const std::string& name : names) {
        engine::Engine engine;
        if (!std::filesystem::exists(engine.scenes().sceneDir() + "/" + name + ".json")) continue;
        auto start = Clock::now();
        if (!engine.StartScene(name)) {
            std::printf("scene %s failed to load\n", name.c_str());
            ++failures;
            continue;
        }
        engine.StartNewComponents();
        double loadMs = Ms(Clock::now() - start);
        auto stats = bench::Summarise(TimeFrames(engine, frames));
        std::printf("scene %s load_ms=%.2f ms_per_frame=%.4f p99_ms=%.4f\n", name.c_str(), loadMs, stats.meanMs,
                    stats.p99Ms);
    }
    std::printf("peak_rss_mb=%.1f\n", bench::PeakRssMb());
    return failures ? 1 : 0;
}

int Render(const Args& args) {
    int frames = args.frames < 0 ? 300 : args.frames;
    // Cold start, as the game goes: the libraries, the display probe, the window with its
    // context, shaders and font atlas, the scene, and one drawn frame.
    double loaderMs = bench::ProcessAgeMs();
    auto coldStart = Clock::now();
    if (!engine::RenderSystem::DisplayAvailable()) {
        std::printf("render: no display (run under xvfb-run)\n");
        return 1;
    }
    double displayMs = Ms(Clock::now() - coldStart);
    engine::EngineOptions options;
    options.headless = false;
    options.windowWidth = args.width;
    options.windowHeight = args.height;
    engine::Engine engine(options);
    double windowMs = Ms(Clock::now() - coldStart) - displayMs;
    if (!engine.StartScene(args.scene.empty() ? std::string("InitialScreen") : args.scene)) return 1;
    double sceneMs = Ms(Clock::now() - coldStart) - displayMs - windowMs;
    engine.RunFrame(kFrameTime);
    double firstFrameMs = loaderMs + Ms(Clock::now() - coldStart);
    double drawMs = firstFrameMs - loaderMs - displayMs - windowMs - sceneMs;
    for (int i = 0; i < 9; ++i) engine.RunFrame(kFrameTime);
    auto start = Clock::now();
    for (int i = 0; i < frames; ++i) engine.RunFrame(kFrameTime);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf(
        "render scene=%s size=%dx%d fps=%.1f frames=%d first_frame_ms=%.0f (loader %.0f, display %.0f, window %.0f, "
        "scene %.0f, frame %.0f) peak_rss_mb=%.1f\n",
        engine.scene()->name().c_str(), args.width, args.height, seconds > 0 ? frames / seconds : 0.0, frames,
        firstFrameMs, loaderMs, displayMs, windowMs, sceneMs, drawMs, bench::PeakRssMb());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    if (!Parse(argc, argv, args) || (args.mode != "arena" && args.mode != "levels" && args.mode != "render")) {
        std::fprintf(stderr,
                     "usage: tiptoe-bench arena --guards N [--frames 600] [--warmup 60] [--trace FILE]\n"
                     "       tiptoe-bench levels [--frames 600]\n"
                     "       tiptoe-bench render --scene NAME [--size WxH] [--frames 300]\n");
        return 2;
    }
    engine::Log::SetPrintLevel(engine::LogLevel::Error);
    // Benchmarks never touch the player's saved progress.
    auto data = std::filesystem::temp_directory_path() / "tiptoe-bench-data";
    std::filesystem::create_directories(data);
    engine::Prefs::Open(data.string());
    if (args.mode == "arena") return Arena(args);
    if (args.mode == "levels") return Levels(args);
    return Render(args);
}
