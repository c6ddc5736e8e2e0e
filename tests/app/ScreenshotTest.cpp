// `tiptoe --screenshot` renders a small scene in a real window (Xvfb and Mesa's software
// renderer here) and writes a PNG in which the scene's objects show where the camera puts them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ReadPng.h"
#include "engine/core/Engine.h"
#include "engine/view/Camera.h"

namespace {

namespace fs = std::filesystem;
using pictures::Image;
using pictures::ReadPng;

// The scene is drawn by the real program in a child process, then loaded again by an engine inside
// the test, whose camera tells where the box and the ball should appear. Pixels at those two
// points are then checked for red and blue. The projected points index the picture directly, so
// the camera's screen and the saved image must have the same size and both count rows from the
// top.
const char* kScene = R"({
  "name": "Shot",
  "settings": {"background": [0.1, 0.1, 0.12], "ambient": [0.5, 0.5, 0.5]},
  "objects": [
    {"name": "Camera", "transform": {"position": [0, 8, -8], "rotation": [45, 0, 0]},
     "components": [{"type": "Camera", "fov": 50}]},
    {"name": "Sun", "transform": {"rotation": [60, 20, 0]},
     "components": [{"type": "Light", "kind": "directional", "intensity": 1.0}]},
    {"name": "Floor", "transform": {"position": [0, -0.05, 0]},
     "components": [{"type": "MeshRenderer", "shape": "box", "size": [20, 0.1, 20], "color": [0.45, 0.45, 0.45, 1]}]},
    {"name": "RedBox", "transform": {"position": [-2, 0.75, 0]},
     "components": [{"type": "MeshRenderer", "shape": "box", "size": [1.5, 1.5, 1.5], "color": [0.95, 0.1, 0.1, 1]}]},
    {"name": "BlueBall", "transform": {"position": [2.5, 0.75, 1]},
     "components": [{"type": "MeshRenderer", "shape": "sphere", "size": [1.5, 1.5, 1.5], "color": [0.1, 0.2, 0.95, 1]}]}
  ]
})";

// Screen points of the two coloured objects, from the same scene run headless.
void ProjectObjects(const std::string& assets, glm::vec2& red, glm::vec2& blue) {
    engine::EngineOptions options;
    options.assetDir = assets;
    engine::Engine engine(options);
    ASSERT_TRUE(engine.StartScene("Shot"));
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    // These points repeat the positions of RedBox and BlueBall in kScene; moving an object there
    // means changing it here too.
    red = glm::vec2(camera->WorldToScreenPoint({-2, 0.75f, 0}));
    blue = glm::vec2(camera->WorldToScreenPoint({2.5f, 0.75f, 1}));
}

TEST(Screenshot, ShowsTheObjectsWhereTheCameraProjectsThem) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (./check runs the tests under xvfb-run)";
    fs::path dir = fs::temp_directory_path() / ("tiptoe-shot-" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    // The build list names the scene and Shot.json holds it; the program and the engine in
    // ProjectObjects both read this folder.
    std::ofstream(dir / "scenes" / "build.json") << R"({"scenes": ["Shot"]})";
    std::ofstream(dir / "scenes" / "Shot.json") << kScene;
    fs::path png = dir / "shot.png";

    // A hung program is killed after 120 seconds, and timeout then exits with 124, which the check
    // below turns into a failure.
    std::string command = "timeout 120 " + std::string(TIPTOE_BINARY) + " --assets " + dir.string() + " --data " +
                          (dir / "data").string() + " --scene Shot --screenshot " + png.string() + " --frames 5";
    int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code, so it is unpacked first; death by a
    // signal counts as failure too.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;

    Image image;
    ASSERT_TRUE(ReadPng(png.string(), image));
    EXPECT_EQ(image.width, 1280);
    EXPECT_EQ(image.height, 720);

    EXPECT_GT(pictures::CountColours(image), 20u) << "the picture is blank";

    glm::vec2 red, blue;
    ProjectObjects(dir.string(), red, blue);
    const uint8_t* r = image.At(int(red.x), int(red.y));
    const uint8_t* b = image.At(int(blue.x), int(blue.y));
    // Lighting changes the exact shade, so one channel has to lead by a margin: red 200 over green
    // 40 passes, since 200 > 100.
    EXPECT_GT(r[0], r[1] + 60) << "red box at " << red.x << "," << red.y;
    EXPECT_GT(r[0], r[2] + 60);
    EXPECT_GT(b[2], b[0] + 60) << "blue ball at " << blue.x << "," << blue.y;
    // The ball's own colour has more green (0.2) than red (0.1), and the margin over green is
    // smaller.
    EXPECT_GT(b[2], b[1] + 40);
    fs::remove_all(dir);
}

}  // namespace
