// rotLight: 200 degrees per second of game time about the world's vertical through the light,
// which stays where it is, also under a tilted parent.
#include "game/player/rotLight.h"

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "fixtures/game/player/PlayerScene.h"

namespace {

using playertest::PlayerScene;

TEST(rotLightTest, SpinsAboutTheWorldVerticalInPlaceAtTwoHundredDegreesPerSecond) {
    struct Case {
        const char* name;
        float timeScale;
        int frames;
        float degrees;
    };
    const Case cases[] = {
        {"half a second", 1, 30, 100},
        {"a second at half speed", 0.5f, 60, 100},
        {"time stopped", 0, 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerScene level;
        // The parent rolls 90°, so the light's own up lies level: only a turn about the world
        // vertical keeps its position and turns its forward about world y.
        auto& post = level.AddObject("Post");
        post.transform().SetPosition({1, 2, 3});
        post.transform().SetEulerAngles({0, 0, 90});
        auto& siren = level.AddObject("Siren");
        siren.SetParent(&post, false);
        siren.transform().SetLocalPosition({0.5f, 1, 0});
        siren.transform().SetLocalEulerAngles({20, 10, 0});
        siren.AddComponent<rotLight>();
        const glm::vec3 place = siren.transform().position();
        const glm::quat rotation = siren.transform().rotation();

        engine::Time::SetTimeScale(c.timeScale);
        level.Frames(c.frames);

        const glm::quat expected = glm::angleAxis(glm::radians(c.degrees), glm::vec3(0, 1, 0)) * rotation;
        EXPECT_LT(glm::distance(siren.transform().forward(), expected * glm::vec3(0, 0, 1)), 1e-3f);
        EXPECT_LT(glm::distance(siren.transform().up(), expected * glm::vec3(0, 1, 0)), 1e-3f);
        EXPECT_LT(glm::distance(siren.transform().position(), place), 1e-4f);
    }
}

}  // namespace
