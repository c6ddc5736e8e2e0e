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

#include "engine/core/Engine.h"
#include "engine/view/Camera.h"

namespace {

namespace fs = std::filesystem;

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

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

uint32_t BigEndian(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Reads the PNGs our writer makes: RGBA, one zlib stream of stored blocks, filter 0 rows.
bool ReadPng(const std::string& path, Image& image) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 8) return false;
    std::vector<uint8_t> z;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        uint32_t length = BigEndian(&bytes[at]);
        std::string type(bytes.begin() + long(at) + 4, bytes.begin() + long(at) + 8);
        const uint8_t* data = &bytes[at + 8];
        if (type == "IHDR") {
            image.width = int(BigEndian(data));
            image.height = int(BigEndian(data + 4));
        } else if (type == "IDAT") {
            z.insert(z.end(), data, data + length);
        }
        at += 12 + length;
    }
    std::vector<uint8_t> raw;
    for (size_t at = 2; at + 5 <= z.size();) {
        bool last = z[at] & 1;
        size_t length = size_t(z[at + 1]) | size_t(z[at + 2]) << 8;
        raw.insert(raw.end(), z.begin() + long(at) + 5, z.begin() + long(at + 5 + length));
        at += 5 + length;
        if (last) break;
    }
    size_t row = size_t(image.width) * 4 + 1;
    if (image.width <= 0 || raw.size() != row * size_t(image.height)) return false;
    for (int y = 0; y < image.height; ++y) {
        if (raw[size_t(y) * row] != 0) return false;
        image.rgba.insert(image.rgba.end(), raw.begin() + long(size_t(y) * row + 1),
                          raw.begin() + long(size_t(y + 1) * row));
    }
    return true;
}

// Screen points of the two coloured objects, from the same scene run headless.
void ProjectObjects(const std::string& assets, glm::vec2& red, glm::vec2& blue) {
    engine::EngineOptions options;
    options.assetDir = assets;
    engine::Engine engine(options);
    ASSERT_TRUE(engine.StartScene("Shot"));
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    red = glm::vec2(camera->WorldToScreenPoint({-2, 0.75f, 0}));
    blue = glm::vec2(camera->WorldToScreenPoint({2.5f, 0.75f, 1}));
}

TEST(Screenshot, ShowsTheObjectsWhereTheCameraProjectsThem) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (./check runs the tests under xvfb-run)";
    fs::path dir = fs::temp_directory_path() / ("tiptoe-shot-" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes" / "build.json") << R"({"scenes": ["Shot"]})";
    std::ofstream(dir / "scenes" / "Shot.json") << kScene;
    fs::path png = dir / "shot.png";

    std::string command = "timeout 120 " + std::string(TIPTOE_BINARY) + " --assets " + dir.string() + " --data " +
                          (dir / "data").string() + " --scene Shot --screenshot " + png.string() + " --frames 5";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;

    Image image;
    ASSERT_TRUE(ReadPng(png.string(), image));
    EXPECT_EQ(image.width, 1280);
    EXPECT_EQ(image.height, 720);

    std::set<uint32_t> colours;
    for (int y = 0; y < image.height; y += 8) {
        for (int x = 0; x < image.width; x += 8) {
            const uint8_t* p = image.At(x, y);
            colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    }
    EXPECT_GT(colours.size(), 20u) << "the picture is blank";

    glm::vec2 red, blue;
    ProjectObjects(dir.string(), red, blue);
    const uint8_t* r = image.At(int(red.x), int(red.y));
    const uint8_t* b = image.At(int(blue.x), int(blue.y));
    EXPECT_GT(r[0], r[1] + 60) << "red box at " << red.x << "," << red.y;
    EXPECT_GT(r[0], r[2] + 60);
    EXPECT_GT(b[2], b[0] + 60) << "blue ball at " << blue.x << "," << blue.y;
    EXPECT_GT(b[2], b[1] + 40);
    fs::remove_all(dir);
}

}  // namespace
