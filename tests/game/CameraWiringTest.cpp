// CheckCameraWiring: each way of wiring the cameras that loads, runs and still leaves the view
// behind the player is named, on the object to mend; the prefab's own wiring passes.
#include "game/player/CameraWiring.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"

namespace {

// A player, a guard and the scene's cameras; the player's TapToMove points at CAMERA_OBJ.
std::string Scene(const std::string& cameras, const std::string& cameraObj) {
    return R"({"name": "Wiring", "objects": [)" + cameras + R"(,
        {"name": "Guard", "transform": {"position": [5, 0, 5]}},
        {"name": "Player", "tag": "Player", "transform": {"position": [2, 0, -3]},
         "components": [{"type": "NavMeshAgent"}, {"type": "TapToMove", "CameraObj": ")" +
           cameraObj + R"("}]}]})";
}

const char* const kRig = R"({"name": "GestureCamera", "prefab": "GestureCamera", "transform": {"position": [6, 0, -3]},
    "components": [{"type": "CameraFollower", "Offset": [4, 0, 0], "Player": "@Player"}]})";

TEST(CameraWiringTest, NamesEachMiswiringOnTheObjectToMend) {
    struct Case {
        const char* name;
        std::string scene;
        std::string finding;  // "" for none
    } cases[] = {
        {"the prefab's wiring", Scene(kRig, "@GestureCamera"), ""},
        {"TapToMove at the camera under the rig", Scene(kRig, "@MainCamera"),
         "Player: TapToMove.CameraObj is \"MainCamera\", not the gesture camera's rig"},
        {"a camera without the follow camera",
         Scene(R"({"name": "Lens", "components": [{"type": "Camera"}]})", "@Lens"),
         "Player: TapToMove.CameraObj \"Lens\" carries no CameraFollower"},
        {"following someone else",
         Scene(R"({"name": "GestureCamera", "prefab": "GestureCamera", "transform": {"position": [5, 0, 5]},
                   "components": [{"type": "CameraFollower", "Player": "@Guard"}]})",
               "@GestureCamera"),
         "GestureCamera: CameraFollower.Player is \"Guard\", not \"Player\""},
        {"starting away from where following puts it",
         Scene(R"({"name": "GestureCamera", "prefab": "GestureCamera", "transform": {"position": [2, 0, -3]},
                   "components": [{"type": "CameraFollower", "Offset": [4, 0, 0], "Player": "@Player"}]})",
               "@GestureCamera"),
         "GestureCamera: starts at [2.00, 0.00, -3.00] but following puts it at [6.00, 0.00, -3.00]"},
        {"two rigs",
         Scene(std::string(kRig) + R"(, {"name": "Spare", "prefab": "GestureCamera",
                   "components": [{"type": "CameraFollower", "Player": "@Player"}],
                   "children": [{"name": "MainCamera", "components": [{"type": "Camera", "main": false}]}]})",
               "@GestureCamera"),
         "Spare: a second gesture camera"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine engine;
        // Before any frame: the follow camera's first frame would put the rig in place and hide
        // where the level placed it.
        engine.StartScene(engine.scenes().loader().LoadText(c.scene, "wiring.json", 5));
        std::vector<std::string> findings;
        CheckCameraWiring(*engine.scene(), [&](const std::string& object, const std::string& message) {
            findings.push_back(object + ": " + message);
        });
        if (c.finding.empty()) {
            EXPECT_TRUE(findings.empty()) << findings.front();
            continue;
        }
        ASSERT_EQ(findings.size(), 1u) << (findings.empty() ? "none" : findings.back());
        EXPECT_EQ(findings[0].rfind(c.finding, 0), 0u) << findings[0];
    }
}

}  // namespace
