// The moment the thief's work bar is full she takes a tap on the floor again, at every device
// of every level: the shortest tap (down for one frame) in any of the first frames after the
// bar shows full walks her, so a player who taps on the full bar is never ignored.
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/flow/Flowchart.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Image.h"
#include "engine/view/Camera.h"
#include "fixtures/game/levels/BlindLevel.h"
#include "game/player/CameraFollower.h"
#include "game/player/InteractionScript.h"
#include "game/player/TapToMove.h"

namespace {

// Plays whole levels through the engine, one run for each work block and each of three delays. The
// blocks are read from the scene's flowcharts, and the level starts afresh before every run, so no
// run inherits the state of the last. A run puts the thief at the device, starts the block and
// steps frames until the HUD's bar reads 1. Then it looks for a floor point the camera can see,
// presses there for one frame and measures how far she has come a second later.
constexpr float kFrame = 1.0f / 60.0f;

struct Work {
    std::string device;  // the object whose flowchart sets the thief to work
    std::string block;
};

class FullBarTapTest : public ::testing::TestWithParam<const char*> {
protected:
    engine::Engine engine;

    void Run(int frames) {
        for (int i = 0; i < frames; ++i) engine.RunFrame(kFrame);
    }

    void StartLevel() { ASSERT_TRUE(levels_test::StartBlind(engine, GetParam(), kFrame)); }

    // Keeps only blocks set off by a tap on the flowchart's own object. The two ends of the
    // operation's name pick out the starts: "InteractionScript.ClockInteractionStarted" passes,
    // "InteractionScript.ClockInteractionEnded" does not. A block with two such calls would be
    // listed twice.
    std::vector<Work> Works() const {
        std::vector<Work> works;
        for (auto* flowchart : engine.scene()->FindComponents<engine::Flowchart>(false)) {
            for (const auto& block : flowchart->blocks()) {
                if (block.on.event != engine::FlowEvent::Tapped || block.on.objectId != flowchart->gameObject().id())
                    continue;
                for (const auto& command : block.commands) {
                    if (command.kind == engine::FlowCommandKind::Call &&
                        command.operation.starts_with("InteractionScript.") &&
                        command.operation.ends_with("InteractionStarted"))
                        works.push_back({flowchart->gameObject().name, block.name});
                }
            }
        }
        return works;
    }

    // Throws because GoogleTest's ASSERT macros work only in functions returning void; the
    // exception fails the test.
    engine::GameObject& Player() const {
        auto scripts = engine.scene()->FindComponents<InteractionScript>(false);
        if (scripts.empty()) throw std::runtime_error("no thief");
        return scripts.front()->gameObject();
    }

    // A floor point near the thief that a press on the screen reaches: the camera's ray
    // meets the ground there first.
    bool FloorPointNear(glm::vec3 from, glm::vec2& screen, glm::vec3& ground) const {
        const engine::Camera& camera = *engine::Camera::main();
        // 24 steps of 15 degrees go once round her, at 1.5 units for even steps and 2.5 for odd
        // ones. Both lie well beyond the half unit the test asks her to walk.
        for (int i = 0; i < 24; ++i) {
            const float angle = glm::radians(15.0f * static_cast<float>(i));
            const float reach = i % 2 ? 2.5f : 1.5f;
            const glm::vec3 point = from + reach * glm::vec3(std::cos(angle), 0, std::sin(angle));
            const glm::vec3 s = camera.WorldToScreenPoint(glm::vec3(point.x, 0, point.z));
            // A point without positive depth is not in front of the camera, so its screen position
            // is no place to press.
            if (s.z <= 0) continue;
            const engine::Ray ray = camera.ScreenPointToRay({s.x, s.y});
            engine::RaycastHit hit;
            if (!engine::Physics::Raycast(ray.origin, ray.direction, 40, hit)) continue;
            // The ray keeps only its first hit, so a wall or device in front of the floor rules
            // the point out.
            if (!hit.gameObject().CompareTag("Ground")) continue;
            // Compared in x and z alone, so the ground's height does not matter. A hit more than
            // 0.3 away means the ray met some other piece of floor.
            if (glm::distance(glm::vec2(hit.point.x, hit.point.z), glm::vec2(point.x, point.z)) > 0.3f) continue;
            screen = {s.x, s.y};
            ground = hit.point;
            return true;
        }
        return false;
    }
};

TEST_P(FullBarTapTest, AOneFrameTapJustAfterTheBarFillsWalksHer) {
    StartLevel();
    const auto works = Works();
    // Without this, a level with no matching block would pass without a single tap.
    ASSERT_FALSE(works.empty());
    for (const Work& work : works) {
        for (int late = 0; late < 3; ++late) {
            SCOPED_TRACE(std::string(GetParam()) + ": " + work.device + ", tap " + std::to_string(late) +
                         " frames after the bar shows full");
            StartLevel();
            engine::GameObject& player = Player();
            auto* agent = player.GetComponent<engine::NavMeshAgent>();
            ASSERT_NE(agent, nullptr);
            ASSERT_TRUE(agent->Warp(engine.scene()->Find(work.device)->transform().position()));
            TapToMove::playerSelected = true;
            // The camera stands where following her puts it.
            for (auto* follower : engine.scene()->FindComponents<CameraFollower>(false))
                follower->transform().SetPosition(player.transform().position() + follower->Offset);
            Run(2);
            auto* bar = player.GetComponent<InteractionScript>();
            ASSERT_NE(bar, nullptr);
            ASSERT_TRUE(engine.scene()->Find(work.device)->GetComponent<engine::Flowchart>()->StartBlock(work.block));
            auto* fill = engine.scene()->Find("BlueFillImage");
            ASSERT_NE(fill, nullptr);
            auto* image = fill->GetComponent<engine::Image>();
            int frames = 0;
            // At most 1800 frames, which is 30 seconds; a bar that never fills ends the loop and
            // fails the check below it.
            while (image->fillAmount() < 1 && frames < 60 * 30) {
                Run(1);
                ++frames;
            }
            ASSERT_GE(image->fillAmount(), 1) << "the bar fills";
            // With late at 0 no frame runs here, so the press falls in the very next frame after
            // the bar read full.
            Run(late);
            glm::vec2 screen;
            glm::vec3 ground;
            ASSERT_TRUE(FloorPointNear(player.transform().position(), screen, ground));
            // Taken after the delay, so only what follows the press counts as walking.
            const glm::vec3 before = player.transform().position();
            engine::Input::InjectPointer(screen, true);
            Run(1);
            // The release is injected after exactly one frame with the pointer down, and the first
            // of the next 60 frames is the one that sees it.
            engine::Input::InjectPointer(screen, false);
            Run(60);
            EXPECT_GT(glm::distance(player.transform().position(), before), 0.5f)
                << "she stays put; the floor was tapped at (" << ground.x << ", " << ground.z << ")";
        }
    }
}

// The last argument names each case after its level instead of its index, so a failure reads
// "Level3" and not "2".
INSTANTIATE_TEST_SUITE_P(Levels, FullBarTapTest, ::testing::Values("Tutorial", "Level1", "Level3", "Level4"),
                         [](const ::testing::TestParamInfo<const char*>& level) { return std::string(level.param); });

}  // namespace
