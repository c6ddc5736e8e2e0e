// Broken data and a missing machine part each end in one clear line, never a crash: scene
// files, scene names, the build list, scenario files, no audio device and no display.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "tests/reliability/RunTiptoe.h"

namespace {

namespace fs = std::filesystem;

fs::path FreshFolder(const std::string& label) {
    fs::path folder = fs::temp_directory_path() / ("tiptoe-badinput-" + label + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// The error lines logged while it lives.
class ErrorLines {
public:
    ErrorLines() {
        m_id = engine::Log::AddListener([this](engine::LogLevel level, const std::string& line) {
            if (level >= engine::LogLevel::Warning) lines.push_back(line);
        });
    }
    ~ErrorLines() { engine::Log::RemoveListener(m_id); }
    std::vector<std::string> lines;

private:
    int m_id = 0;
};

TEST(BadInput, BrokenSceneFilesStopWithOneLineNamingWhere) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> message;  // each part must appear
    };
    const Case cases[] = {
        {"malformed JSON", R"({"objects": [{"name": "A",)", {"not valid JSON at line 1"}},
        {"a scene that is a list", R"([1, 2])", {"wanted a scene object"}},
        {"a tag that is a number", R"({"objects": [{"name": "A", "tag": 3}]})", {"object \"A\"", "field \"tag\"", "wanted a string, found 3"}},
        {"a position that is text", R"({"objects": [{"name": "A", "transform": {"position": "here"}}]})",
         {"object \"A\"", "component Transform", "field \"position\"", "\"here\""}},
        {"an unknown component", R"({"objects": [{"name": "A", "components": [{"type": "Teleporter"}]}]})",
         {"object \"A\"", "component Teleporter", "unknown component type"}},
        {"an unknown field", R"({"objects": [{"name": "A", "components": [{"type": "BoxCollider", "sizee": [1, 1, 1]}]}]})",
         {"object \"A\"", "component BoxCollider", "field \"sizee\"", "unknown field"}},
        {"an unknown object key", R"({"objects": [{"name": "A", "colour": "red"}]})", {"object \"A\"", "unknown key \"colour\""}},
        {"a dangling parent", R"({"objects": [{"name": "A", "parent": "Nobody"}]})", {"object \"A\"", "field \"parent\"", "no object named \"Nobody\""}},
        {"a dangling reference",
         R"({"objects": [{"name": "A", "components": [{"type": "Button", "onClick": [{"target": "@Nobody", "operation": "X.Y"}]}]}]})",
         {"object \"A\"", "component Button", "field \"onClick\"", "Nobody"}},
        {"a parent cycle", R"({"objects": [{"name": "A", "parent": "B"}, {"name": "B", "parent": "A"}]})", {"field \"parent\"", "parent cycle"}},
        {"an object its own parent", R"({"objects": [{"name": "A", "parent": "A"}]})", {"object \"A\"", "parent cycle"}},
        // JSON cannot spell NaN, and a number too large for a double is refused where it stands.
        {"an infinite position", R"({"objects": [{"name": "A", "transform": {"position": [1e999, 0, 0]}}]})",
         {"line 1, column 59", "number overflow parsing '1e999'"}},
        {"an infinite field", R"({"objects": [{"name": "A", "components": [{"type": "SphereCollider", "radius": -1e999}]}]})",
         {"number overflow parsing '-1e999'"}},
        {"a prefab name with a path", R"({"objects": [{"name": "A", "prefab": "../../etc/passwd"}]})",
         {"object \"A\"", "field \"prefab\"", "not a plain name"}},
        {"a missing prefab", R"({"objects": [{"name": "A", "prefab": "Nothing"}]})", {"object \"A\"", "no prefab \"Nothing\""}},
    };
    engine::SceneLoader loader(FreshFolder("prefabs").string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            loader.LoadText(c.text, "bad.json", 0);
            ADD_FAILURE() << "the scene loaded";
        } catch (const engine::SceneError& e) {
            std::string message = e.what();
            EXPECT_EQ(message.rfind("bad.json:", 0), 0u) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
            for (auto& part : c.message) EXPECT_NE(message.find(part), std::string::npos) << message << "\n  wanted: " << part;
        }
    }
}

// Documents built in code can hold NaN and infinities; fields refuse them by name.
TEST(BadInput, NonFiniteNumbersInADocumentAreRefusedByField) {
    using engine::Json;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        Json object;
        std::vector<std::string> message;
    };
    const Case cases[] = {
        {"NaN position", {{"name", "A"}, {"transform", {{"position", {nan, 0, 0}}}}}, {"component Transform", "field \"position\""}},
        {"infinite scale", {{"name", "A"}, {"transform", {{"scale", {1, -inf, 1}}}}}, {"component Transform", "field \"scale\""}},
        {"NaN rotation", {{"name", "A"}, {"transform", {{"rotation", {0, nan, 0}}}}}, {"component Transform", "field \"rotation\""}},
        {"infinite radius", {{"name", "A"}, {"components", {{{"type", "SphereCollider"}, {"radius", inf}}}}},
         {"component SphereCollider", "field \"radius\"", "a finite number"}},
    };
    engine::SceneLoader loader(FreshFolder("prefabs").string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json scene = {{"objects", Json::array({c.object})}};
        try {
            loader.LoadJson(scene, "made.json", 0);
            ADD_FAILURE() << "the scene loaded";
        } catch (const engine::SceneError& e) {
            std::string message = e.what();
            EXPECT_EQ(message.rfind("made.json: object \"A\"", 0), 0u) << message;
            for (auto& part : c.message) EXPECT_NE(message.find(part), std::string::npos) << message << "\n  wanted: " << part;
        }
    }
}

TEST(BadInput, SceneNamesNeverBecomePaths) {
    fs::path scenes = FreshFolder("names");
    std::ofstream(scenes / "Level1.json") << R"({"objects": []})";
    // Outside the scene folder, where a name with ".." would lead.
    std::ofstream(scenes.parent_path() / "Escape.json") << R"({"objects": []})";
    engine::SceneManager manager(scenes.string(), scenes.string());
    manager.SetBuildList({"Level1", "Ghost"});
    const char* names[] = {"../Escape", "Level1/../Level1", "/etc/passwd", "..", "Level1.json", ""};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ErrorLines errors;
        EXPECT_EQ(manager.LoadNow(name), nullptr);
        manager.RequestLoad(name);
        EXPECT_FALSE(manager.hasPendingLoad());
        ASSERT_FALSE(errors.lines.empty());
        EXPECT_NE(errors.lines[0].find("load refused"), std::string::npos) << errors.lines[0];
    }
    // A build list naming a scene with no file refuses it in one line and keeps the game up.
    ErrorLines errors;
    EXPECT_EQ(manager.LoadNow("Ghost"), nullptr);
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("scene \"Ghost\" has no file"), std::string::npos) << errors.lines[0];
    EXPECT_NE(manager.LoadNow("Level1"), nullptr);
    fs::remove_all(scenes);
    fs::remove(scenes.parent_path() / "Escape.json");
}

TEST(BadInput, BuildListWithAPathIsRefusedWhole) {
    fs::path scenes = FreshFolder("buildlist");
    std::ofstream(scenes / "build.json") << R"({"scenes": ["Level1", "../Escape"]})";
    engine::SceneManager manager(scenes.string(), scenes.string());
    ErrorLines errors;
    EXPECT_FALSE(manager.LoadBuildList());
    EXPECT_TRUE(manager.buildList().empty());
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("plain names"), std::string::npos) << errors.lines[0];
    fs::remove_all(scenes);
}

TEST(BadInput, ScenarioWithUnknownStepExitsTwoWithOneLine) {
    fs::path folder = FreshFolder("scenario");
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"an unknown step", R"({"scene": "InitialScreen", "steps": [{"frames": 1}, {"teleport": "Player"}]})", "step 2: unknown step \"teleport\""},
        {"an unknown condition", R"({"scene": "InitialScreen", "steps": [{"expect": {"weather": "rain"}}]})", "unknown condition \"weather\""},
        {"no steps", R"({"scene": "InitialScreen"})", "wants \"steps\""},
        {"not JSON", R"({"scene": )", "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path file = folder / "case.json";
        std::ofstream(file, std::ios::trunc) << c.text;
        reliability::Run run = reliability::RunTiptoe({"--headless", "--scenario", file.string()}, {{"SDL_AUDIODRIVER", "dummy"}});
        EXPECT_EQ(run.exitCode, 2) << run.err;
        auto lines = reliability::Lines(run.err);
        ASSERT_EQ(lines.size(), 1u) << run.err;
        EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(file.string()), std::string::npos) << lines[0];
    }
    fs::remove_all(folder);
}

TEST(BadInput, NoDisplayWithoutHeadlessSaysSoAndExitsOne) {
    reliability::Run run = reliability::RunTiptoe({"--frames", "1"}, {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt},
                                                                      {"SDL_VIDEODRIVER", std::nullopt}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "tiptoe: no display found; run with --headless to play without a window\n");
}

TEST(BadInput, NoAudioDevicePlaysSilently) {
    fs::path data = FreshFolder("audio");
    reliability::Run run = reliability::RunTiptoe({"--headless", "--frames", "30", "--data", data.string()},
                                                  {{"SDL_AUDIODRIVER", "no-such-driver"}, {"AUDIODEV", "/dev/null/none"}});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (auto& line : reliability::Lines(run.err)) {
        EXPECT_EQ(line.find("fault"), std::string::npos) << line;
    }
    fs::remove_all(data);
}

} // namespace
