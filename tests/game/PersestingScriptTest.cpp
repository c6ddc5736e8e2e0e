// PersestingScript: its object and children survive scene loads; loading its scene again
// brings a second copy.
#include <gtest/gtest.h>

#include "fixtures/game/shell/ShellFixture.h"
#include "game/shell/PersestingScript.h"

namespace {

engine::EngineOptions FixtureAssets() {
    engine::EngineOptions options;
    options.assetDir = TIPTOE_FIXTURE_DIR "/game/shell/assets";
    return options;
}

class PersestingScriptTest : public shelltest::ShellTest {
protected:
    PersestingScriptTest() : ShellTest(FixtureAssets()) {}

    // Objects of the current scene with this name.
    int Count(const std::string& name) const {
        int n = 0;
        for (auto& object : engine.scene()->objects()) n += !object->destroyed() && object->name == name;
        return n;
    }
    void LoadAndSettle(const std::string& name) {
        engine::SceneManager::LoadSceneAsync(name);
        Frames(2);
        ASSERT_EQ(sceneName(), name);
    }
};

TEST_F(PersestingScriptTest, ObjectAndChildrenSurviveALoad) {
    ASSERT_TRUE(engine.StartScene("Title"));
    Frames(1);
    LoadAndSettle("Menu");
    EXPECT_EQ(Count("Music"), 1);
    EXPECT_EQ(Count("Note"), 1);
    EXPECT_EQ(Count("Logo"), 0);
    EXPECT_EQ(Count("Buttons"), 1);
    engine::GameObject* music = engine.scene()->Find("Music");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->activeInHierarchy());
    EXPECT_EQ(&music->scene(), engine.scene());
}

TEST_F(PersestingScriptTest, ReloadingItsSceneAddsASecondCopy) {
    ASSERT_TRUE(engine.StartScene("Title"));
    Frames(1);
    LoadAndSettle("Menu");
    LoadAndSettle("Title");
    EXPECT_EQ(Count("Music"), 2);
    LoadAndSettle("Menu");
    EXPECT_EQ(Count("Music"), 2) << "both stay";
    EXPECT_EQ(Count("Note"), 2);
}

TEST_F(PersestingScriptTest, ObjectIsMarkedOnlyOnceItHasRunAFrame) {
    ASSERT_TRUE(engine.StartScene("Title"));
    engine::GameObject* music = engine.scene()->Find("Music");
    EXPECT_FALSE(music->survivesSceneLoads());
    Frames(1);
    EXPECT_TRUE(music->survivesSceneLoads());
}

} // namespace
