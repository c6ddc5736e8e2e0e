// csPlayer: the vertical axis walks the character against its forward axis, the horizontal one
// turns it at 45 degrees per second; at rest it neither moves nor turns.
#include "game/player/csPlayer.h"

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/CharacterController.h"
#include "fixtures/game/player/PlayerScene.h"

namespace {

using playertest::PlayerScene;

TEST(csPlayerTest, AxesWalkAgainstItsForwardAndTurnIt) {
    // One second at 60 frames: a full push walks 50 × (1/60)² units a frame, 0.83 in all.
    struct Case {
        const char* name;
        float vertical;
        float horizontal;
        float alongForward;  // world units along the starting forward axis
        float yawDegrees;
    };
    const Case cases[] = {
        {"both axes at rest", 0, 0, 0, 0},
        {"pushed forward, it walks backward", 1, 0, -50.0f / 60, 0},
        {"pulled back, it walks forward", -0.5f, 0, 25.0f / 60, 0},
        {"turns right", 0, 1, 0, 45},
        {"turns left, half a push", 0, -0.5f, 0, -22.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerScene level;
        level.AddGround();
        auto& character = level.AddObject("Character");
        character.transform().SetPosition({2, 1, 3});
        character.transform().SetEulerAngles({0, 90, 0});
        auto& cc = character.AddComponent<engine::CharacterController>();
        cc.radius = 0.4f;
        cc.height = 2;
        character.AddComponent<csPlayer>();
        level.Frames(30);  // settles on the ground
        const glm::vec3 start = character.transform().position();
        const glm::vec3 forward = character.transform().forward();
        const glm::quat rotation = character.transform().rotation();

        engine::Input::SetAxis("Vertical", c.vertical);
        engine::Input::SetAxis("Horizontal", c.horizontal);
        level.Frames(60);

        const glm::vec3 moved = character.transform().position() - start;
        EXPECT_NEAR(glm::dot(moved, forward), c.alongForward, 0.01f);
        EXPECT_NEAR(glm::length(moved - glm::dot(moved, forward) * forward), 0, 1e-3f) << "only along its axis";
        const glm::quat expected = rotation * glm::angleAxis(glm::radians(c.yawDegrees), glm::vec3(0, 1, 0));
        EXPECT_LT(glm::distance(character.transform().forward(), expected * glm::vec3(0, 0, 1)), 1e-3f);
        if (c.vertical == 0 && c.horizontal == 0) {
            EXPECT_EQ(character.transform().position(), start);
            EXPECT_EQ(character.transform().rotation(), rotation);
        }
    }
}

}  // namespace
