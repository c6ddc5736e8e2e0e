// CameraFollower: the camera jumps to the player plus its offset, without turning.
#include "game/player/CameraFollower.h"

#include <gtest/gtest.h>

#include "fixtures/game/player/PlayerScene.h"

namespace {

using playertest::PlayerScene;

TEST(CameraFollowerTest, JumpsToThePlayerPlusOffsetWithoutTurning) {
    PlayerScene level;
    auto& player = level.AddObject("Player");
    player.transform().SetPosition({4, 0, -2});
    auto& camera = level.AddObject("Camera");
    // Starts far from the target, so a follower that eased towards it would still be well short
    // after one frame.
    camera.transform().SetPosition({-30, 5, 30});
    camera.transform().SetEulerAngles({50, 10, 0});
    // Kept to compare exactly later: the follower may move the camera but must not touch its
    // rotation.
    const glm::quat turned = camera.transform().rotation();
    auto& follower = camera.AddComponent<CameraFollower>();
    follower.Offset = {0, 10, -6};
    follower.Player = &player;

    // One frame must cover the whole way: {4, 0, -2} plus the offset {0, 10, -6} gives {4, 10,
    // -8}. The offset is added in world axes, unaffected by the camera's own turn.
    level.Frame();
    EXPECT_LT(glm::distance(camera.transform().position(), glm::vec3(4, 10, -8)), 1e-5f) << "no smoothing";
    player.transform().SetPosition({-1, 0, 3});
    level.Frame();
    EXPECT_LT(glm::distance(camera.transform().position(), glm::vec3(-1, 10, -3)), 1e-5f);
    EXPECT_EQ(camera.transform().rotation(), turned);

    // Once disabled, the follower leaves the camera at its last place even though the player moves
    // on.
    follower.SetEnabled(false);
    player.transform().SetPosition({9, 0, 9});
    level.Frame();
    EXPECT_LT(glm::distance(camera.transform().position(), glm::vec3(-1, 10, -3)), 1e-5f) << "disabled, it stays";
}

}  // namespace
