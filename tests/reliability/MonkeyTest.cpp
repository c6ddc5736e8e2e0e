// The monkey soak: every scene of the build list that has a file survives two minutes of
// random play under the sanitizers, and a seed replays the same session.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Json.h"
#include "tests/reliability/RunTiptoe.h"

namespace {

namespace fs = std::filesystem;

// Read when the tests are listed, so each scene that exists then is a case of its own.
std::vector<std::string> ScenesWithFiles() {
    std::vector<std::string> names;
    fs::path scenes = fs::path(TIPTOE_ASSET_DIR) / "scenes";
    std::ifstream in(scenes / "build.json");
    engine::Json list = engine::Json::parse(in, nullptr, false);
    if (list.is_object()) list = list.value("scenes", engine::Json::array());
    if (!list.is_array()) return names;
    for (auto& name : list) {
        if (name.is_string() && fs::exists(scenes / (name.get<std::string>() + ".json")))
            names.push_back(name.get<std::string>());
    }
    return names;
}

reliability::Environment SoakEnvironment() { return {{"SDL_AUDIODRIVER", "dummy"}}; }

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// TIPTOE_SOAK_SEED plays another session than the one ./check plays (seed 1).
std::string SoakSeed() {
    const char* seed = std::getenv("TIPTOE_SOAK_SEED");
    return seed && *seed ? seed : "1";
}

class MonkeySoak : public testing::TestWithParam<std::string> {};

TEST_P(MonkeySoak, TwoMinutesOfRandomPlayWithoutFaultOrGrowth) {
    reliability::Run run = reliability::RunTiptoe(
        {"--headless", "--monkey", SoakSeed(), "--seconds", "120", "--scene", GetParam()}, SoakEnvironment());
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(": 7200 frames,"), std::string::npos) << run.out;
    // The closing return to the first scene is always compared with its first entry.
    EXPECT_NE(run.out.find("monkey memory: "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("most grown \"\""), std::string::npos) << "no scene was compared: " << run.out;
}

INSTANTIATE_TEST_SUITE_P(Scenes, MonkeySoak, testing::ValuesIn(ScenesWithFiles()),
                         [](const testing::TestParamInfo<std::string>& scene) {
                             std::string name;
                             for (char c : scene.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Without scenes the soak above has no cases and would pass by playing nothing.
TEST(Monkey, BuildListHasScenesToSoak) {
    EXPECT_FALSE(ScenesWithFiles().empty()) << "no scene of assets/scenes/build.json has a file";
}

TEST(Monkey, SameSeedPlaysTheSameSession) {
    auto scenes = ScenesWithFiles();
    ASSERT_FALSE(scenes.empty());
    std::vector<std::string> args = {"--headless", "--monkey", "42", "--seconds", "20", "--scene", scenes.front()};
    reliability::Run first = reliability::RunTiptoe(args, SoakEnvironment());
    reliability::Run second = reliability::RunTiptoe(args, SoakEnvironment());
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    EXPECT_EQ(FirstLine(first.out), FirstLine(second.out));
    EXPECT_NE(FirstLine(first.out).find("monkey seed 42: 1200 frames,"), std::string::npos) << first.out;
    EXPECT_EQ(first.out.find(" 0 actions"), std::string::npos) << "the monkey did nothing: " << first.out;
}

TEST(Monkey, ConfigurationFaultFailsTheSoak) {
    fs::path assets = fs::temp_directory_path() / ("tiptoe-monkey-fault-" + std::to_string(::getpid()));
    fs::create_directories(assets / "scenes");
    fs::create_directories(assets / "prefabs");
    std::ofstream(assets / "scenes" / "build.json") << R"({"scenes": ["Broken"]})";
    // The follower's player is left unset, so every frame's Update faults.
    std::ofstream(assets / "scenes" / "Broken.json") << R"({"objects": [
        {"name": "Floor", "nav": "walkable", "transform": {"position": [0, -0.5, 0], "scale": [10, 1, 10]}},
        {"name": "Follower", "components": [{"type": "CameraFollower"}]}]})";
    reliability::Run run = reliability::RunTiptoe(
        {"--headless", "--monkey", "5", "--seconds", "2", "--assets", assets.string()}, SoakEnvironment());
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("monkey seed 5: 120 frames,"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("monkey: failed: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("configuration fault: object \"Follower\", component CameraFollower"), std::string::npos)
        << run.out;
    fs::remove_all(assets);
}

TEST(Monkey, SceneOutsideTheBuildListFailsInOneLine) {
    reliability::Run run = reliability::RunTiptoe(
        {"--headless", "--monkey", "1", "--seconds", "1", "--scene", "../Nowhere"}, SoakEnvironment());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("monkey: scene \"../Nowhere\" did not load"), std::string::npos) << run.err;
}

}  // namespace
