// Lookatcam: its object keeps facing the camera as the camera moves, world up kept up.
#include "game/player/Lookatcam.h"

#include <gtest/gtest.h>

#include "fixtures/game/player/PlayerScene.h"

namespace {

using playertest::PlayerScene;

TEST(LookatcamTest, FacesTheCameraEveryFrameWithWorldUpKeptUp) {
    PlayerScene level;
    level.AddCamera();
    auto& sign = level.AddObject("Sign");
    sign.transform().SetPosition({3, 1, 4});
    auto& look = sign.AddComponent<Lookatcam>();
    level.SetField(look, "MainCam", "@Camera");
    for (glm::vec3 eye : {glm::vec3(0, 12, -8), glm::vec3(-6, 1, 4), glm::vec3(3, 6, 10)}) {
        SCOPED_TRACE(testing::Message() << eye.x << " " << eye.y << " " << eye.z);
        level.camera->transform().SetPosition(eye);
        level.Frame();
        const glm::vec3 towards = glm::normalize(eye - sign.transform().position());
        EXPECT_LT(glm::distance(sign.transform().forward(), towards), 1e-4f);
        EXPECT_NEAR(sign.transform().right().y, 0, 1e-4f) << "no roll";
        EXPECT_EQ(sign.transform().position(), glm::vec3(3, 1, 4));
    }
}

}  // namespace
