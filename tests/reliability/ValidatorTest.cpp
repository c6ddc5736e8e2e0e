// The content validator over the shipped scenes and over a small broken assets folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/reliability/RunTiptoe.h"

namespace {

namespace fs = std::filesystem;

// The scene that must yield no finding. Post stands at (3, 0, 3) over the walkable Floor, so it
// also shows that a placed device within reach is not reported.
const char* kGood = R"({"objects": [
  {"name": "Floor", "nav": "walkable", "transform": {"position": [0, -0.5, 0], "scale": [20, 1, 20]}},
  {"name": "Hero", "tag": "Player"},
  {"name": "Post", "tag": "startpos", "transform": {"position": [3, 0, 3]}}
]})";

// Each fault here feeds one row of the expected table below, which quotes the object names, so
// rename them in both places. Island is walkable but lies 100 units off, apart from Floor:
// FarClock has ground under it and still counts as unreachable. Lens exists and has a Camera, so
// Walker's reference resolves and only the missing CameraFollower is at fault.
const char* kBad = R"({"objects": [
  {"name": "Floor", "nav": "walkable", "transform": {"position": [0, -0.5, 0], "scale": [20, 1, 20]}},
  {"name": "Island", "nav": "walkable", "transform": {"position": [100, -0.5, 100], "scale": [4, 1, 4]}},
  {"name": "Hero", "tag": "Player"},
  {"name": "Follower", "components": [{"type": "CameraFollower"}]},
  {"name": "Lens", "components": [{"type": "Camera"}]},
  {"name": "Walker", "components": [{"type": "TapToMove", "CameraObj": "@Lens"}]},
  {"name": "Sign", "tag": "Enemy"},
  {"name": "Menu", "components": [{"type": "Button", "onClick": [{"target": "@Hero", "operation": "Nope.Do"}]}]},
  {"name": "FarClock", "tag": "clock", "transform": {"position": [100, 0, 100]}},
  {"name": "Chart", "components": [{"type": "Flowchart", "variables": {},
    "blocks": [{"name": "Go", "commands": [{"call": {"target": "@Hero", "operation": "AudioSource.Play"}}]}]}]}
]})";

// Builds a throwaway assets folder and returns its path; the caller removes it. The label keeps
// tests in one process apart, the process id keeps parallel runs apart. All three scenes are
// written every time, and buildList decides which of them the validator is asked about.
fs::path MakeAssets(const std::string& label, const std::string& buildList) {
    fs::path assets = fs::temp_directory_path() / ("tiptoe-validate-" + label + "-" + std::to_string(::getpid()));
    // A folder left by an earlier run that had the same process id would otherwise mix its files
    // with these.
    fs::remove_all(assets);
    fs::create_directories(assets / "scenes");
    fs::create_directories(assets / "prefabs");
    // An ofstream creates no directories, so those above must come first. Each temporary stream
    // closes at the end of its statement, so the files are complete before the game is started.
    std::ofstream(assets / "scenes" / "build.json") << buildList;
    std::ofstream(assets / "scenes" / "Good.json") << kGood;
    std::ofstream(assets / "scenes" / "Bad.json") << kBad;
    // Valid JSON with a value of the wrong type, so the failure comes from reading the field and
    // not from parsing.
    std::ofstream(assets / "scenes" / "Broken.json") << R"({"objects": [{"name": "A", "tag": 7}]})";
    return assets;
}

// True when a single line contains every part, in any order. Parts scattered over several lines do
// not count, which ties a message to its file and object.
bool HasLine(const std::vector<std::string>& lines, const std::vector<std::string>& parts) {
    for (auto& line : lines) {
        bool all = true;
        for (auto& part : parts) all = all && line.find(part) != std::string::npos;
        if (all) return true;
    }
    return false;
}

TEST(Validator, ShippedScenesHaveNoFindings) {
    reliability::Run run = reliability::RunTiptoe({"--validate"}, {{"SDL_AUDIODRIVER", "dummy"}});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // The prefix matters: a bare "0 findings" would also match "10 findings".
    EXPECT_NE(run.out.find("validate: 0 findings"), std::string::npos) << run.out;
}

TEST(Validator, ReportsEachFaultWithFileAndObject) {
    fs::path assets = MakeAssets("bad", R"({"scenes": ["Good", "Bad", "Broken", "Ghost"]})");
    reliability::Run run =
        reliability::RunTiptoe({"--validate", "--assets", assets.string()}, {{"SDL_AUDIODRIVER", "dummy"}});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    auto lines = reliability::Lines(run.out);
    struct Expected {
        const char* name;
        std::vector<std::string> parts;
    };
    // The messages count differently: the first onClick entry is 0, while the first command of a
    // block is 1.
    const Expected expected[] = {
        {"unset reference",
         {"Bad.json: object \"Follower\": component CameraFollower, field \"Player\": reference not set"}},
        {"unknown tag", {"Bad.json: object \"Sign\": tag \"Enemy\" is compared by no code"}},
        {"the game's own wiring check",
         {"Bad.json: object \"Walker\": TapToMove.CameraObj \"Lens\" carries no CameraFollower"}},
        {"missing operation",
         {"Bad.json: object \"Menu\": component Button, onClick 0: operation \"Nope.Do\": no class \"Nope\""}},
        {"unreachable device", {"Bad.json: object \"FarClock\": the navmesh does not reach it"}},
        {"flowchart call on an object without the class",
         {"Bad.json: object \"Chart\": component Flowchart, block \"Go\", command 1: operation \"AudioSource.Play\": "
          "object \"Hero\" has no AudioSource"}},
        {"a scene that does not load", {"Broken.json: object \"A\", field \"tag\": wanted a string, found 7"}},
        {"build-list name without a file",
         {"warning: ", "Ghost.json", "the build list names \"Ghost\", which has no file"}},
    };
    // EXPECT lets the loop go on after a miss, so one run shows every row that fails, each named
    // by its trace.
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        EXPECT_TRUE(HasLine(lines, e.parts)) << run.out;
    }
    EXPECT_FALSE(HasLine(lines, {"Good.json"})) << run.out;
    EXPECT_FALSE(HasLine(lines, {"object \"Post\""})) << "a post on the floor is reachable\n" << run.out;
    fs::remove_all(assets);
}

// Bad.json and Broken.json are on disk here too but not in the build list, so zero findings also
// shows that unlisted scenes are not reported.
TEST(Validator, MissingFilesAloneOnlyWarn) {
    fs::path assets = MakeAssets("warn", R"({"scenes": ["Good", "Ghost"]})");
    reliability::Run run =
        reliability::RunTiptoe({"--validate", "--assets", assets.string()}, {{"SDL_AUDIODRIVER", "dummy"}});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("validate: 0 findings, 1 warning"), std::string::npos) << run.out;
    fs::remove_all(assets);
}

TEST(Validator, ABuildListWithNoSceneFileIsAFinding) {
    fs::path assets = MakeAssets("nofiles", R"({"scenes": ["Ghost", "Phantom"]})");
    reliability::Run run =
        reliability::RunTiptoe({"--validate", "--assets", assets.string()}, {{"SDL_AUDIODRIVER", "dummy"}});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("no scene of the build list has a file, so nothing was checked"), std::string::npos)
        << run.out;
    // Each absent scene gives one warning, Ghost and Phantom making two; the single finding is for
    // the list as a whole, and it turns the exit code to 1.
    EXPECT_NE(run.out.find("validate: 1 finding, 2 warnings"), std::string::npos) << run.out;
    fs::remove_all(assets);
}

}  // namespace
