// The scene catalogue against the shipped build list: each level stands at the index the table
// gives it, and every scene the table loads is one the build list can load.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "game/guards/Enemy1Sight.h"
#include "game/guards/Enemy2Sight.h"
#include "game/shell/SceneCatalogue.h"

namespace {

std::vector<std::string> BuildList() {
    std::ifstream in(std::filesystem::path(TIPTOE_ASSET_DIR) / "scenes" / "build.json");
    std::vector<std::string> names;
    const engine::Json build = engine::Json::parse(in);
    for (const auto& name : build.at("scenes")) names.push_back(name.get<std::string>());
    return names;
}

bool Listed(const std::vector<std::string>& list, const char* name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

TEST(SceneCatalogueTest, LevelsStandAtTheirIndicesAndLoadListedScenes) {
    const std::vector<std::string> list = BuildList();
    const char* levelScene[] = {"Tutorial", "Level1", "Level2", "Level3", "Level4", "Level5"};
    for (const shell::LevelScenes& row : shell::kLevelScenes) {
        SCOPED_TRACE(row.buildIndex);
        ASSERT_LT(static_cast<size_t>(row.buildIndex), list.size());
        EXPECT_EQ(list[static_cast<size_t>(row.buildIndex)], levelScene[static_cast<int>(row.level)]);
        EXPECT_TRUE(Listed(list, row.winScene)) << row.winScene;
        if (row.lostScene) {
            EXPECT_TRUE(Listed(list, row.lostScene)) << row.lostScene;
        }
        EXPECT_EQ(shell::LevelAt(row.buildIndex), &row);
    }
}

TEST(SceneCatalogueTest, OnlyTheKeypadLevelsAreWonAtTheKeypadAndOnlyTheTutorialIsToldOfSightings) {
    for (const shell::LevelScenes& row : shell::kLevelScenes) {
        SCOPED_TRACE(row.buildIndex);
        const bool keyLevel = row.level == shell::Level::Tutorial || row.level == shell::Level::Level1 ||
                              row.level == shell::Level::Level2;
        EXPECT_EQ(row.wonAtKeypad, keyLevel);
        EXPECT_EQ(row.lostScene == nullptr, row.level == shell::Level::Tutorial);
    }
    for (int notALevel : {-1, 0, 1, 3, 4, 6, 11, 13, 17, 25, 27, 30, 32})
        EXPECT_EQ(shell::LevelAt(notALevel), nullptr) << notALevel;
}

// The generic lost screen's Retry continues the stored level, which is no way back into the
// tutorial; so every guard there tells the tutorial of a sighting and none loads that screen.
TEST(SceneCatalogueTest, NoTutorialGuardLoadsTheGenericLostScreen) {
    engine::Engine engine;
    ASSERT_TRUE(engine.StartScene("Tutorial"));
    int telling = 0;
    for (auto& object : engine.scene()->objects()) {
        telling += object->GetComponent<Enemy1Sight>() != nullptr;
        EXPECT_EQ(object->GetComponent<Enemy2Sight>(), nullptr) << object->name;
    }
    EXPECT_GE(telling, 1);
}

}  // namespace
