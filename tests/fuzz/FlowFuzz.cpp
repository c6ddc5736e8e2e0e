// Flowchart blocks from the fuzzer: the input is the Flowchart component of a small scene
// (a camera, a floor, a player and a door). A component that loads is played for a few
// frames with presses on the screen, so the blocks run as well as parse.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/input/Input.h"

namespace {

using engine::Json;

constexpr int kFrames = 20;

Json SceneAround(Json flowchart) {
    flowchart["type"] = "Flowchart";
    return Json{
        {"name", "FuzzFlow"},
        {"objects",
         {{{"name", "Camera"},
           {"transform", {{"position", {0, 5, -6}}, {"rotation", {40, 0, 0}}}},
           {"components", {{{"type", "Camera"}}}}},
          {{"name", "Floor"}, {"nav", "walkable"}, {"transform", {{"position", {0, -0.5, 0}}, {"scale", {10, 1, 10}}}}},
          {{"name", "Player"}, {"tag", "Player"}},
          {{"name", "Door"}, {"transform", {{"position", {0, 0.5, 0}}}}, {"components", {{{"type", "BoxCollider"}}}}},
          {{"name", "Chart"}, {"components", Json::array({flowchart})}}}}};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetPrintLevel(engine::LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Json flowchart = Json::parse(data, data + size, nullptr, false);
    if (!flowchart.is_object()) return 0;
    static engine::Engine engine;
    std::unique_ptr<engine::Scene> scene;
    try {
        scene = engine.scenes().loader().LoadJson(SceneAround(std::move(flowchart)), "fuzz.json", 0);
    } catch (const engine::SceneError&) {
        return 0;
    }
    engine::Input::Reset();
    engine.StartScene(std::move(scene));
    for (int frame = 0; frame < kFrames; ++frame) {
        // Presses where a dialogue's buttons stand, so say and menu move on.
        if (frame % 4 == 1) {
            glm::vec2 at(640.0f, 360.0f + 120.0f * float(frame % 3));
            engine::Input::InjectPointer(at, true);
            engine::Input::InjectPointer(at, false);
        }
        engine.RunFrame(1.0f / 60.0f);
    }
    return 0;
}
