// PersestingScript: its object and children survive scene loads, at the root of the next
// scene; loading its scene again brings a second copy.
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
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

// Only the marked object and what hangs under it cross over; its parent and siblings stay.
TEST_F(PersestingScriptTest, ChildObjectSurvivesAloneAtTheRoot) {
    ASSERT_TRUE(engine.StartScene("Stage"));
    Frames(1);
    LoadAndSettle("Menu");
    EXPECT_EQ(Count("Stand"), 0);
    EXPECT_EQ(Count("Poster"), 0);
    EXPECT_EQ(Count("Dial"), 1);
    engine::GameObject* radio = engine.scene()->Find("Radio");
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->parent(), nullptr);
    EXPECT_EQ(radio->transform().position(), glm::vec3(3, 0, 0));  // where it stood
    EXPECT_TRUE(radio->activeInHierarchy());
    EXPECT_NE(engine.scene()->Find("Radio/Dial"), nullptr);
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

}  // namespace
