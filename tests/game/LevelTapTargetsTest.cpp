// Every level's devices, key and exit take a press anywhere within a target at least 88
// reference pixels across, seen by the level's follow camera as it stands over the thief
// beside them: a finger that lands a little off a small device still works it.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/flow/FlowReach.h"
#include "engine/flow/FlowSystem.h"
#include "engine/flow/Flowchart.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"
#include "engine/view/Camera.h"
#include "fixtures/game/levels/BlindLevel.h"
#include "game/player/CameraFollower.h"
#include "game/player/ExitScript.h"
#include "game/player/KeyPadScript.h"
#include "game/player/KeyScript.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Half the target, a little inside its edge.
constexpr float kReach = engine::kMinTapTarget / 2 - 2;

const char* const kLevels[] = {"Tutorial", "Level1", "Level2", "Level3", "Level4", "Level5"};

class LevelTapTargetsTest : public ::testing::TestWithParam<const char*> {
protected:
    engine::Engine engine;

    bool Exists(const std::string& level) const {
        return std::filesystem::exists(engine.assetDir() + "/scenes/" + level + ".json");
    }

    // Guards keep their sight off, so the level stays in play while it is measured.
    void StartLevel(const std::string& level) {
        ASSERT_TRUE(levels_test::StartBlind(engine, level, kFrame));
        ASSERT_EQ(engine.scene()->name(), level);
        ASSERT_NE(engine::Camera::main(), nullptr);
    }

    // The follow camera where following the thief puts it when she stands at point.
    void CameraOver(glm::vec3 point) {
        auto followers = engine.scene()->FindComponents<CameraFollower>(false);
        ASSERT_FALSE(followers.empty());
        followers.front()->transform().SetPosition(point + followers.front()->Offset);
    }

    // Four points kReach reference pixels from the centre, left, right, above and below.
    static std::vector<glm::vec2> AroundCentre(glm::vec2 centre) {
        const float r = kReach * engine::UiScale(engine::Input::screenSize()).x;
        return {centre + glm::vec2(-r, 0), centre + glm::vec2(r, 0), centre + glm::vec2(0, -r),
                centre + glm::vec2(0, r)};
    }

    std::vector<engine::GameObject*> Devices() const {
        std::vector<engine::GameObject*> devices;
        for (auto* flowchart : engine.scene()->FindComponents<engine::Flowchart>(false)) {
            for (const auto& block : flowchart->blocks()) {
                if (block.on.event != engine::FlowEvent::Tapped) continue;
                engine::GameObject* object = engine::FindObjectById(*engine.scene(), block.on.objectId);
                if (object && object->activeInHierarchy()) devices.push_back(object);
            }
        }
        return devices;
    }

    // How far from a trigger's centre on the floor the thief's capsule still overlaps it.
    static float FloorReach(const engine::GameObject& trigger, float playerRadius) {
        if (auto* sphere = trigger.GetComponent<engine::SphereCollider>()) return sphere->radius + playerRadius;
        if (auto* box = trigger.GetComponent<engine::BoxCollider>())
            return std::min(box->size.x, box->size.z) / 2 + playerRadius;
        return 0;
    }
};

TEST_P(LevelTapTargetsTest, DevicesTakeAPressWithinTheTarget) {
    const std::string level = GetParam();
    if (!Exists(level)) GTEST_SKIP() << level << " has no scene file yet";
    StartLevel(level);
    auto* flow = engine::FlowSystem::Current();
    ASSERT_NE(flow, nullptr);
    const auto devices = Devices();
    // A press on the thief is hers: she waits out of the picture while the devices are pressed.
    for (auto& object : engine.scene()->objects()) {
        if (object->CompareTag("Player")) object->SetActive(false);
    }
    // The tutorial turns a device's collider on when its stage comes: measure it as it is then.
    for (engine::GameObject* device : devices) {
        for (auto* child : device->children()) {
            for (auto* collider : child->GetComponents<engine::Collider>()) collider->SetEnabled(true);
        }
    }
    engine.RunFrame(kFrame);
    for (engine::GameObject* device : devices) {
        SCOPED_TRACE(level + ": " + device->name);
        CameraOver(device->transform().position());
        glm::vec2 min, max;
        ASSERT_TRUE(engine::ScreenRect(*device, *engine::Camera::main(), min, max)) << "the device is in view";
        const glm::vec2 size = (max - min) / engine::UiScale(engine::Input::screenSize());
        RecordProperty(device->name, std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        for (glm::vec2 point : AroundCentre((min + max) / 2.0f)) {
            engine::GameObject* tapped = flow->TapTargetAt(*engine.scene(), point);
            EXPECT_TRUE(tapped && (tapped == device || tapped->IsDescendantOf(*device)))
                << "a press at (" << point.x << ", " << point.y << ") misses it (own size " << size.x << "x" << size.y
                << " reference pixels)";
        }
    }
}

// Exits stand a little out from the walls: a wall's top would otherwise catch a press meant for
// the far part of the pad.
TEST_P(LevelTapTargetsTest, KeyAndExitTakeAPressWithinTheTarget) {
    const std::string level = GetParam();
    if (!Exists(level)) GTEST_SKIP() << level << " has no scene file yet";
    StartLevel(level);
    engine::GameObject* player = nullptr;
    for (auto& object : engine.scene()->objects()) {
        if (object->CompareTag("Player")) player = object.get();
    }
    ASSERT_NE(player, nullptr);
    auto* capsule = player->GetComponent<engine::CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    std::vector<engine::GameObject*> targets;
    for (auto* key : engine.scene()->FindComponents<KeyScript>(false)) targets.push_back(&key->gameObject());
    for (auto* exit : engine.scene()->FindComponents<ExitScript>(false)) targets.push_back(&exit->gameObject());
    ASSERT_FALSE(targets.empty()) << "every level ends at an exit";
    const engine::Camera& camera = *engine::Camera::main();
    for (engine::GameObject* target : targets) {
        SCOPED_TRACE(level + ": " + target->name);
        const glm::vec3 foot = target->transform().position();
        CameraOver(foot);
        const float reach = FloorReach(*target, capsule->radius);
        ASSERT_GT(reach, 0) << "a sphere or box trigger";
        const glm::vec3 screen = camera.WorldToScreenPoint(foot);
        for (glm::vec2 point : AroundCentre({screen.x, screen.y})) {
            const engine::Ray ray = camera.ScreenPointToRay(point);
            engine::RaycastHit hit;
            ASSERT_TRUE(engine::Physics::Raycast(ray.origin, ray.direction, 40, hit));
            EXPECT_TRUE(hit.gameObject().CompareTag("Ground")) << "the press falls on " << hit.gameObject().name;
            const float off = glm::length(glm::vec2(hit.point.x - foot.x, hit.point.z - foot.z));
            EXPECT_LE(off, reach) << "walking to the pressed point leaves her outside the trigger";
        }
    }
}

TEST_P(LevelTapTargetsTest, KeypadButtonsAreAsBig) {
    const std::string level = GetParam();
    if (!Exists(level)) GTEST_SKIP() << level << " has no scene file yet";
    ASSERT_TRUE(engine.StartScene(level));
    int buttons = 0;
    for (auto* keypad : engine.scene()->FindComponents<KeyPadScript>(true)) {
        for (auto& object : engine.scene()->objects()) {
            if (!object->IsDescendantOf(keypad->gameObject()) || !object->GetComponent<engine::Button>()) continue;
            const glm::vec2 size = object->GetComponent<engine::RectTransform>()->size;
            EXPECT_GE(std::min(size.x, size.y), engine::kMinTapTarget) << level << ": " << object->name;
            ++buttons;
        }
    }
    if (level == "Tutorial" || level == "Level1" || level == "Level2") {
        EXPECT_GE(buttons, 12) << "digits, clear, enter";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelTapTargetsTest, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<const char*>& level) { return std::string(level.param); });

}  // namespace
