// loadscreen: a loading scene asks for its scene once, when it starts; only build-list names load.
#include <gtest/gtest.h>

#include "fixtures/game/shell/ShellFixture.h"
#include "game/shell/loadscreen.h"

using shelltest::Names;

namespace {

class loadscreenTest : public shelltest::ShellTest {
protected:
    // The name is set after the component is added, which works because the loader reads it only
    // when it starts, not on being added.
    loadscreen& MakeLoader(const std::string& name) {
        auto& object = scene.CreateObject("Loader");
        auto& loader = object.AddComponent<loadscreen>();
        loader.LoadLevelName = name;
        return loader;
    }
    // Initialised after the base fixture, whose engine it needs, and afresh for each test.
    engine::Scene& scene = engine.StartEmptyScene("LoadingLevel1", 8);
};

TEST_F(loadscreenTest, LoadsItsSceneOnceWhenItStarts) {
    MakeLoader("LostScreen");
    EXPECT_TRUE(requested.empty()) << "nothing before it starts";
    // Starts the component without running a whole frame, so the load it asks for can still be
    // seen pending below.
    engine.StartNewComponents();
    EXPECT_EQ(requested, Names{"LostScreen"});
    EXPECT_TRUE(engine.scenes().hasPendingLoad());
    EXPECT_EQ(LoggedWith("load refused"), 0);
}

TEST_F(loadscreenTest, NameOutsideTheBuildListLoadsNothing) {
    for (const char* name : {"../assets/scenes/Level1", "Level1/..", "scenes\\Level1", "Level9", ""}) {
        SCOPED_TRACE(name);
        // Emptied for each name, so the one refusal counted below belongs to this name alone.
        logged.clear();
        auto& loader = MakeLoader(name);
        Frames(3);
        EXPECT_FALSE(engine.scenes().hasPendingLoad());
        EXPECT_EQ(LoggedWith("load refused"), 1);
        EXPECT_EQ(engine.scene(), &scene);
        // The loader goes before the next name is tried, leaving one loader in the scene at a
        // time.
        engine::Destroy(&loader.gameObject());
        Frames(1);
    }
}

}  // namespace
