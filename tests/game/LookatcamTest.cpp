// Lookatcam: its object keeps facing the camera as the camera moves, world up kept up.
#include "game/player/Lookatcam.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/view/Camera.h"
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

// Seen from the level camera's height a standing "!" shows at about half its length, its dot close
// under the bar; facing the camera it reads at full length, however far the view has been turned.
TEST(LookatcamTest, GuardsAlertMarksFaceTheCameraWhateverTheTwist) {
    engine::Engine engine;
    engine.StartScene(
        engine.scenes().loader().LoadFile(std::string(TIPTOE_FIXTURE_DIR) + "/game/player/alert_marks.json", 5));
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    const char* const marks[] = {"Sentry/Alert", "Walker/Alert"};
    for (const char* name : marks) {
        engine::GameObject* mark = engine.scene()->Find(name);
        ASSERT_NE(mark, nullptr) << name;
        mark->SetActive(true);  // as a sighting shows it
    }
    for (float twist : {0.0f, 45.0f, -70.0f}) {
        engine::Input::InjectGesture({engine::GestureEvent::Kind::Twist, glm::vec2(0), twist, 0});
        engine.RunFrame(1.0f / 60.0f);
        const glm::vec3 eye = camera->transform().position();
        for (const char* name : marks) {
            SCOPED_TRACE(testing::Message() << name << ", twist " << twist << ", camera at " << eye.x << " " << eye.z);
            const engine::Transform& mark = engine.scene()->Find(name)->transform();
            const glm::vec3 towards = glm::normalize(eye - mark.position());
            EXPECT_GT(glm::dot(mark.forward(), towards), 0.9999f) << "the mark faces the camera";
            EXPECT_NEAR(mark.right().y, 0, 1e-4f) << "upright on the screen";
            // The bar, from its top to the dot below it, as the screen shows it: at about full
            // length, half as long again as the same bar standing.
            const auto onScreen = [&](glm::vec3 from, glm::vec3 to) {
                const glm::vec3 a = camera->WorldToScreenPoint(from), b = camera->WorldToScreenPoint(to);
                return glm::vec2(b - a);
            };
            const glm::vec2 shown = onScreen(mark.TransformPoint({0, 0.25f, 0}), mark.TransformPoint({0, -0.42f, 0}));
            const glm::vec2 standing =
                onScreen(mark.position() + glm::vec3(0, 0.25f, 0), mark.position() - glm::vec3(0, 0.42f, 0));
            const float pixelsPerUnit = engine::Input::screenSize().y / 2 / std::tan(glm::radians(camera->fov / 2));
            EXPECT_GT(shown.y, 0) << "the bar above its dot";
            EXPECT_GT(glm::length(shown), 0.9f * 0.67f * pixelsPerUnit / glm::distance(eye, mark.position()));
            EXPECT_GT(glm::length(shown), 1.5f * glm::length(standing));
        }
    }
}

}  // namespace
