// Inputs the fuzz targets once crashed on, replayed in the ordinary build: a scene ends loaded
// or in one SceneError, a scenario in exit 0, 1 or 2, a prefs file in a level it could hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneLoader.h"
#include "tests/reliability/RunTiptoe.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFuzzDir = fs::path(TIPTOE_SOURCE_DIR) / "tests" / "fuzz";

// A target's kept inputs, in name order. Every target keeps some: a folder that is missing or
// empty would make its replay check nothing.
std::vector<fs::path> Regressions(const std::string& target) {
    const fs::path folder = kFuzzDir / "regressions" / target;
    std::vector<fs::path> files;
    if (fs::is_directory(folder)) {
        for (auto& entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    EXPECT_FALSE(files.empty()) << "no regression inputs in " << folder;
    return files;
}

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(FuzzRegressions, SceneInputsLoadOrFailWithSceneError) {
    engine::SceneLoader loader((kFuzzDir / "prefabs").string());
    for (auto& file : Regressions("scene")) {
        SCOPED_TRACE(file.filename().string());
        try {
            loader.LoadText(ReadWhole(file), "fuzz.json", 0);
        } catch (const engine::SceneError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("fuzz.json", 0), 0u) << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "escaped the loader: " << e.what();
        }
    }
}

// Played by the tiptoe executable against the fuzz target's fixture scene, as the target does.
TEST(FuzzRegressions, ScenarioInputsEndInAnExitCode) {
    fs::path folder = fs::temp_directory_path() / ("tiptoe-fuzz-scenarios-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    for (auto& file : Regressions("scenario")) {
        SCOPED_TRACE(file.filename().string());
        engine::Json scenario = engine::Json::parse(ReadWhole(file), nullptr, false);
        fs::path played = folder / file.filename();
        if (scenario.is_object()) {
            scenario.erase("scene");
            scenario["sceneFile"] = (kFuzzDir / "fixtures" / "scenario_scene.json").string();
            std::ofstream(played) << scenario.dump();
        } else {
            fs::copy_file(file, played, fs::copy_options::overwrite_existing);
        }
        reliability::Run run =
            reliability::RunTiptoe({"--headless", "--scenario", played.string()}, {{"SDL_AUDIODRIVER", "dummy"}});
        EXPECT_TRUE(run.exitCode >= 0 && run.exitCode <= 2) << "exit " << run.exitCode << "\n" << run.err;
    }
    fs::remove_all(folder);
}

TEST(FuzzRegressions, PrefsInputsReadAndRewrite) {
    fs::path folder = fs::temp_directory_path() / ("tiptoe-fuzz-regressions-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    engine::LogLevel printLevel = engine::Log::printLevel();
    engine::Log::SetPrintLevel(engine::LogLevel::Off);
    for (auto& file : Regressions("prefs")) {
        SCOPED_TRACE(file.filename().string());
        fs::copy_file(file, folder / "prefs.json", fs::copy_options::overwrite_existing);
        engine::Prefs::Open(folder.string());
        int level = engine::Prefs::GetInt("Level");
        // Whatever the file held, what reads back is a level it could have saved.
        EXPECT_GE(level, 0);
        int next = level < 1000000 ? level + 1 : 0;
        engine::Prefs::SetInt("Level", next);
        engine::Prefs::Open(folder.string());
        EXPECT_EQ(engine::Prefs::GetInt("Level"), next);
    }
    engine::Log::SetPrintLevel(printLevel);
    fs::remove_all(folder);
}

}  // namespace
