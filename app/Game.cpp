// The application loop.
#include "app/Game.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/AppName.h"
#include "app/Events.h"
#ifdef __EMSCRIPTEN__
#include "app/Browser.h"
#endif
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"

namespace app {
namespace {

// Also the step of a screenshot run. At this step 60 frames are one second of game time, however
// long they take to compute.
constexpr float kHeadlessFrameTime = 1.0f / 60.0f;

// A scene named in the options wins over the build list. An empty result means neither gave one,
// and RunGame reports it.
std::string FirstScene(engine::Engine& engine, const Options& options) {
    if (!options.scene.empty()) return options.scene;
    auto& list = engine.scenes().buildList();
    return list.empty() ? std::string() : list.front();
}

void HandleDesktopKeys() {
    if (engine::Input::GetKeyDown("m")) engine::Audio::ToggleMute();
}

// Headless: N frames at 1/60 s as fast as they go, or real time until the game quits.
int RunHeadless(engine::Engine& engine, const Options& options) {
    if (options.frames) {
        // A quit ends the run before its N frames and still counts as success.
        for (long i = 0; i < *options.frames && !engine.quitRequested(); ++i) engine.RunFrame(kHeadlessFrameTime);
        return 0;
    }
    auto next = std::chrono::steady_clock::now();
    while (!engine.quitRequested()) {
        engine.RunFrame(kHeadlessFrameTime);
        // The deadline moves by a fixed step, not from the current time, so late wake-ups do not
        // add up. After a 40 ms first frame the deadlines at 16.7 and 33.3 ms have passed, so the
        // loop next sleeps until the one at 50 ms.
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    return 0;
}

int RunWindow(engine::Engine& engine, const Options& options) {
    auto* render = engine.Find<engine::RenderSystem>();
    if (!render) {
        std::fprintf(stderr, "tiptoe: this build has no renderer\n");
        return 1;
    }
    if (!options.screenshot.empty()) {
        // Without a frame count in the options, 60 is passed. The loop below then ends on
        // screenshotDone, not on a count of its own.
        render->RequestScreenshot(options.screenshot, int(options.frames.value_or(60)));
    }
    auto last = std::chrono::steady_clock::now();
    long frames = 0;
    bool screenshot = !options.screenshot.empty();
    while (!engine.quitRequested() && !engine::Input::quitRequested()) {
        // A screenshot run renders its frames whatever the focus: other windows may take it.
        if (engine::Input::appPaused() && !screenshot) {
            // In the background: no game time passes; events still arrive to wake us.
            engine::Input::PollSdlEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // Without this the whole pause would arrive as one long frame on return.
            last = std::chrono::steady_clock::now();
            continue;
        }
        auto now = std::chrono::steady_clock::now();
        float frameTime = std::chrono::duration<float>(now - last).count();
        last = now;
        // Replaces the measured time, so what the picture shows does not depend on the machine's
        // speed.
        if (screenshot) frameTime = kHeadlessFrameTime;
        engine.RunFrame(frameTime);
        HandleDesktopKeys();
        ++frames;
        if (screenshot && render->screenshotDone()) return render->screenshotOk() ? 0 : 1;
    }
    return 0;
}

}  // namespace

// The order matters: prefs are opened before the engine is built, and the recorder is listening
// before the first scene starts, so that start is in the trace.
int RunGame(const Options& options) {
    bool headless = options.headless;
    if (!headless && !engine::RenderSystem::DisplayAvailable()) {
        std::fprintf(stderr, "tiptoe: no display found; run with --headless to play without a window\n");
        return 1;
    }
    engine::Prefs::Open(options.dataDir);
    engine::EngineOptions engineOptions;
    engineOptions.headless = headless;
    engineOptions.fullscreen = options.fullscreen;
    // A screenshot is taken at 1280x720 whatever window size the options ask for.
    engineOptions.windowWidth = options.screenshot.empty() ? options.width : 1280;
    engineOptions.windowHeight = options.screenshot.empty() ? options.height : 720;
    engineOptions.assetDir = options.assets;
    engineOptions.windowTitle = kWindowTitle;
#ifdef __EMSCRIPTEN__
    // The page's loop outlives this call (its stack is given back), so the engine lives as long
    // as the page does.
    engine::Engine& engine = *new engine::Engine(engineOptions);
    [[maybe_unused]] EventRecorder& events = *new EventRecorder(engine, options.trace, false);
#else
    engine::Engine engine(engineOptions);
    if (!headless) {
        // No window means nothing to play: say what the machine lacks and stop at once.
        auto* render = engine.Find<engine::RenderSystem>();
        if (!render || !render->hasWindow()) {
            std::fprintf(stderr, "tiptoe: %s\n", render ? render->failure().c_str() : "this build has no renderer");
            return 1;
        }
    }
    // Declared after the engine so that it is destroyed first; its destructor still calls the
    // engine to remove its listeners.
    EventRecorder events(engine, options.trace, false);
#endif

    std::string first = FirstScene(engine, options);
    if (first.empty()) {
        std::fprintf(stderr, "tiptoe: the build list is empty\n");
        return 1;
    }
    if (!engine.StartScene(first)) {
        std::fprintf(stderr, "tiptoe: scene \"%s\" did not load\n", first.c_str());
        return 1;
    }
#ifdef __EMSCRIPTEN__
    // A page run goes no further, so FinishTrace is not reached; Record has flushed each trace
    // line by then.
    if (!headless) return RunInBrowser(engine);
#endif
    int code = headless ? RunHeadless(engine, options) : RunWindow(engine, options);
    // FinishTrace stands first in the test, so the trace is closed whatever the code. A failed
    // trace turns a 0 into 1 but does not hide an earlier failure.
    if (!events.FinishTrace() && code == 0) code = 1;
    engine::Log::PrintRepeatSummary();
    return code;
}

}  // namespace app
