// The tutorial's camera showings as its flowcharts call them (the door, the guard, the key, the
// clock; or two at once when the player taps on before a showing ends): in every frame of each,
// the shown object stands in the second camera's picture below the dialogue strip, the picture
// stays upright, and the view turns slowly as the look point glides round the world origin.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/flow/FlowDialogue.h"
#include "engine/flow/FlowSystem.h"
#include "engine/input/Input.h"
#include "engine/ui/UiLayout.h"
#include "engine/view/Camera.h"
#include "game/levels/TutoralManager.h"
#include "game/shell/LevelFlags.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr glm::vec2 kScreen{1280, 720};
constexpr float kMargin = 24;  // reference pixels the shown object keeps from the picture's edges
// At the fixed frame time: a swing like the one through the far side of the origin turned the
// view about a degree a frame.
constexpr float kMostDegreesPerFrame = 0.5f;

enum class Operation { ShowDoor, ShowEnemy, ShowKey, ShowClock };

struct Shown {
    const char* object;
    float height;  // its top, above its position: the door's frame, the guard's head, the clock
};
const Shown kDoor{"Exit", 2.2f}, kGuard{"Enemy1", 1.9f}, kKey{"Key", 1.0f}, kClock{"Clock", 2.0f};

struct Showing {
    std::vector<Operation> operations;
    std::vector<Shown> shown;
};

struct Story {
    const char* name;
    std::vector<Showing> showings;
};

const Story kStories[] = {
    {"one at a time",
     {{{Operation::ShowDoor}, {kDoor}},
      {{Operation::ShowEnemy}, {kGuard}},
      {{Operation::ShowKey}, {kKey}},
      {{Operation::ShowClock}, {kClock}}}},
    {"tapped on before each showing ended",
     {{{Operation::ShowDoor, Operation::ShowEnemy}, {kDoor, kGuard}},
      {{Operation::ShowKey, Operation::ShowClock}, {kKey, kClock}}}},
};

class TutorialShowingsTest : public ::testing::Test {
protected:
    engine::Engine engine;
    TutoralManager* manager = nullptr;
    engine::GameObject* camera = nullptr;
    float stripBottom = 0;

    ~TutorialShowingsTest() override {
        shell::TutoralFlags::CanEndLevel = false;
        shell::TutoralFlags::IsTellAbouEnemy = false;
        engine::Input::Reset();
    }

    void SetUp() override {
        if (!std::filesystem::exists(engine.assetDir() + "/scenes/Tutorial.json")) GTEST_SKIP();
    }

    void Begin() {
        engine::Input::SetScreenSize(kScreen);
        ASSERT_TRUE(engine.StartScene("Tutorial"));
        engine.RunFrame(kFrame);
        const auto managers = engine.scene()->FindComponents<TutoralManager>();
        ASSERT_EQ(managers.size(), 1u);
        manager = managers[0];
        camera = manager->SecondaryCam;
        ASSERT_NE(camera, nullptr);
        ASSERT_NO_FATAL_FAILURE(FindStripBottom());
    }

    // The lowest edge of the dialogue as a line shows it.
    void FindStripBottom() {
        stripBottom = 0;
        engine::FlowDialogue& box = engine::FlowSystem::Current()->dialogue();
        if (!box.showing()) {
            ASSERT_NE(box.ShowLine("Guide", "The green door is the way out.", ""), 0u);
        }
        for (const auto& e : engine::LayoutUi(*engine.scene(), kScreen)) {
            if (e.object == &box.gameObject()) continue;
            for (const engine::GameObject* o = e.object; o; o = o->parent()) {
                if (o == &box.gameObject()) stripBottom = std::max(stripBottom, e.rect.y + e.rect.h);
            }
        }
        ASSERT_GT(stripBottom, 0) << "the dialogue shows";
    }

    void Call(Operation operation) {
        switch (operation) {
        case Operation::ShowDoor: manager->ShowDoor(); break;
        case Operation::ShowEnemy: manager->ShowEnemy(); break;
        case Operation::ShowKey: manager->ShowKey(); break;
        case Operation::ShowClock: manager->ShowClock(); break;
        }
    }

    void ExpectInPicture(const Shown& shown, int frame) {
        engine::GameObject* object = engine.scene()->Find(shown.object);
        ASSERT_NE(object, nullptr) << shown.object;
        engine::Camera* eye = engine::Camera::main();
        ASSERT_EQ(eye, camera->GetComponent<engine::Camera>()) << "the second camera has the view";
        const glm::vec3 base = object->transform().position();
        for (glm::vec3 point : {base, base + glm::vec3(0, shown.height, 0)}) {
            const glm::vec3 at = eye->WorldToScreenPoint(point);
            EXPECT_GT(at.z, 0) << shown.object << " in front of the camera, frame " << frame;
            EXPECT_TRUE(at.x >= kMargin && at.x <= kScreen.x - kMargin && at.y >= stripBottom + kMargin &&
                        at.y <= kScreen.y - kMargin)
                << shown.object << " at (" << at.x << ", " << at.y << "), frame " << frame
                << ": wanted inside the picture below the dialogue strip (bottom " << stripBottom << ")";
        }
    }
};

TEST_F(TutorialShowingsTest, EachShowingKeepsItsObjectInViewBelowTheStripUprightAndTurningSlowly) {
    for (const Story& story : kStories) {
        SCOPED_TRACE(story.name);
        ASSERT_NO_FATAL_FAILURE(Begin());
        for (const Showing& showing : story.showings) {
            SCOPED_TRACE(showing.shown.front().object);
            for (Operation operation : showing.operations) Call(operation);
            glm::vec3 lastForward{0};
            int frame = 0;
            for (; frame < 240; ++frame) {
                engine.RunFrame(kFrame);
                if (!camera->activeInHierarchy()) break;
                const engine::Transform& eye = camera->transform();
                const glm::vec3 forward = eye.rotation() * glm::vec3(0, 0, 1);
                const glm::vec3 up = eye.rotation() * glm::vec3(0, 1, 0);
                const glm::vec3 right = eye.rotation() * glm::vec3(1, 0, 0);
                EXPECT_NEAR(right.y, 0, 1e-3f) << "no roll, frame " << frame;
                EXPECT_GT(up.y, 0.5f) << "upright, looking down at most 60 degrees, frame " << frame;
                if (frame > 0) {
                    const float turned =
                        glm::degrees(std::acos(std::clamp(glm::dot(forward, lastForward), -1.0f, 1.0f)));
                    EXPECT_LT(turned, kMostDegreesPerFrame) << "frame " << frame;
                }
                lastForward = forward;
                for (const Shown& shown : showing.shown) ExpectInPicture(shown, frame);
                if (HasFailure()) return;
            }
            EXPECT_GT(frame, 150) << "the showing lasts its 3 s";
            EXPECT_LT(frame, 240) << "and ends";
        }
    }
}

}  // namespace
