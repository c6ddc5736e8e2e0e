// The play-test driver: commands are scenario steps limited to what a player can do with the
// screen alone (no names, no world points), plus "shot" and "quit".
//
//   {"tap": {"screen": [x, y]}}            reference pixels of 1280x720; "hold": seconds keeps the finger down
//   {"key": "Escape"}   {"gesture": {"drag": [dx, dy]}}   {"seconds": 2}   {"frames": 10}
//   {"shot": "out.png"}   {"quit": true}
//
// Each answers "ok frame=N time=T scene=NAME" or "error: why". A tap is queued input, as in a
// scenario: it acts on the frames the next "seconds" or "frames" plays.
#include "app/Drive.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "app/AppName.h"
#include "app/Events.h"
#include "app/Scenario.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Png.h"
#include "engine/render/RenderSystem.h"

namespace app {
namespace {

using engine::Json;
using engine::RenderSystem;

void Answer(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// The scene's name is on the screen for a player too; nothing else about the game is told.
std::string Status(engine::Engine& engine) {
    engine::Scene* scene = engine.scene();
    char text[96];
    std::snprintf(text, sizeof text,
                  "ok frame=%lld time=%.3f scene=", static_cast<long long>(engine::Time::frameCount()),
                  engine::Time::unscaledTime());
    return text + (scene ? scene->name() : std::string("none"));
}

// The current frame as the window shows it, drawn again at the screenshot size.
std::string SaveShot(RenderSystem& render, const Json& path) {
    if (!path.is_string() || path.get<std::string>().empty()) return "\"shot\" wants a file name";
    std::vector<uint8_t> pixels = render.Capture(RenderSystem::kScreenshotWidth, RenderSystem::kScreenshotHeight);
    if (pixels.empty()) return "nothing to capture";
    // The picture is opaque whatever the last blend left in alpha.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    if (!engine::WritePng(path.get<std::string>(), RenderSystem::kScreenshotWidth, RenderSystem::kScreenshotHeight,
                          pixels))
        return "could not write " + engine::Shorten(path.get<std::string>());
    return "";
}

bool Ended(engine::Engine& engine) { return engine.quitRequested() || engine::Input::quitRequested(); }

}  // namespace

int RunDrive(const Options& options) {
    if (!RenderSystem::DisplayAvailable()) {
        std::fprintf(stderr, "tiptoe: --drive needs a window and no display was found (try xvfb-run)\n");
        return 2;
    }
    engine::Prefs::Open(options.dataDir);
    engine::EngineOptions engineOptions;
    engineOptions.headless = false;
    engineOptions.windowWidth = RenderSystem::kScreenshotWidth;
    engineOptions.windowHeight = RenderSystem::kScreenshotHeight;
    engineOptions.assetDir = options.assets;
    engineOptions.windowTitle = kWindowTitle;
    engine::Engine engine(engineOptions);
    auto* render = engine.Find<RenderSystem>();
    if (!render || !render->hasWindow()) {
        std::fprintf(stderr, "tiptoe: %s\n", render ? render->failure().c_str() : "this build has no renderer");
        return 2;
    }
    EventRecorder events(engine, options.trace, false);
    std::string first = options.scene;
    if (first.empty() && !engine.scenes().buildList().empty()) first = engine.scenes().buildList().front();
    if (first.empty() || !engine.StartScene(first)) {
        std::fprintf(stderr, "tiptoe: scene \"%s\" did not load\n", first.c_str());
        return 1;
    }
    StepPlayer player(engine, events, options, {{"tap", "key", "gesture", "seconds", "frames"}, {"screen"}});
    // The first frame drawn is the tester's sign that the game is ready.
    player.Play(Json{{"frames", 1}});
    Answer(Status(engine));

    std::string line;
    while (!Ended(engine) && std::getline(std::cin, line)) {
        Json command = Json::parse(line, nullptr, false);
        std::string why;
        if (command.is_discarded() || !command.is_object()) {
            why = "a command is one JSON object a line, e.g. {\"tap\": {\"screen\": [640, 360]}}";
        } else if (command.contains("quit")) {
            if (command.size() == 1 && command["quit"] == true) {
                Answer(Status(engine));
                break;
            }
            why = "\"quit\" wants true, alone";
        } else if (command.contains("shot")) {
            why = command.size() == 1 ? SaveShot(*render, command["shot"]) : "\"shot\" goes alone";
        } else {
            why = player.Play(command);
        }
        Answer(why.empty() ? Status(engine) : "error: " + why);
    }
    if (!events.FinishTrace()) return 1;
    engine::Log::PrintRepeatSummary();
    return 0;
}

}  // namespace app
