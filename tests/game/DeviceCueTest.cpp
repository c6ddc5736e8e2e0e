// Each level's devices mark the guards they send for while the thief stands within reach: the
// marks are held against what happens when the device is worked, guard by guard.
#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/flow/FlowRunner.h"
#include "engine/flow/Flowchart.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "fixtures/game/levels/BlindLevel.h"
#include "game/guards/DeviceCue.h"
#include "game/guards/DistractableGuard.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Far from every device, and from the exit, which would end the level.
constexpr glm::vec3 kFarAway{500, 0, 500};
constexpr float kSetOff = 0.5f;  // a guard this far from its post after the wait has set off

class DeviceCueTest : public ::testing::TestWithParam<const char*> {
protected:
    engine::Engine engine;

    // Guards keep their sight off, so the level stays in play wherever the thief is put.
    void StartLevel() {
        ASSERT_TRUE(levels_test::StartBlind(engine, GetParam(), kFrame));
        // The tutorial turns its clock's collider on when its stage comes: play it as it is then.
        for (auto* flowchart : Devices()) {
            for (auto* child : flowchart->gameObject().children()) {
                for (auto* collider : child->GetComponents<engine::Collider>()) collider->SetEnabled(true);
            }
        }
        Run(2);
    }

    void Run(int frames) {
        for (int i = 0; i < frames; ++i) engine.RunFrame(kFrame);
    }

    // The devices: flowcharts whose tapped block on their own object sets the thief to work.
    std::vector<engine::Flowchart*> Devices() const {
        std::vector<engine::Flowchart*> devices;
        for (auto* flowchart : engine.scene()->FindComponents<engine::Flowchart>(false)) {
            bool device = false;
            for (const auto& block : flowchart->blocks()) {
                if (block.on.event != engine::FlowEvent::Tapped || block.on.objectId != flowchart->gameObject().id())
                    continue;
                for (const auto& command : block.commands) {
                    if (command.kind == engine::FlowCommandKind::Call &&
                        command.operation.starts_with("InteractionScript."))
                        device = true;
                }
            }
            if (device) devices.push_back(flowchart);
        }
        return devices;
    }

    engine::GameObject& Player() const {
        for (auto& object : engine.scene()->objects()) {
            if (object->CompareTag("Player")) return *object;
        }
        throw std::runtime_error("no player");
    }

    // The thief stands still where she is put: her agent is off.
    void PutThief(glm::vec3 point) {
        engine::GameObject& player = Player();
        if (auto* agent = player.GetComponent<engine::NavMeshAgent>()) agent->SetEnabled(false);
        player.transform().SetPosition(point);
    }

    std::set<std::string> Marked() const {
        std::set<std::string> names;
        for (auto* cue : engine.scene()->FindComponents<DeviceCue>(false)) {
            if (cue->shown()) names.insert(cue->gameObject().name);
        }
        return names;
    }

    // The guards that leave their posts once the device's variables are raised.
    std::set<std::string> SentOut(engine::Flowchart& device) {
        const auto guards = engine.scene()->FindComponents<DistractableGuard>(false);
        std::vector<glm::vec3> before;
        before.reserve(guards.size());
        for (auto* guard : guards) before.push_back(guard->transform().position());
        for (const auto& [name, value] : device.variables()) device.SetBooleanVariable(name, true);
        Run(90);
        std::set<std::string> names;
        for (size_t i = 0; i < guards.size(); ++i) {
            if (glm::distance(guards[i]->transform().position(), before[i]) > kSetOff)
                names.insert(guards[i]->gameObject().name);
        }
        return names;
    }

    static std::string Names(const std::set<std::string>& names) {
        std::string out;
        for (const auto& name : names) out += (out.empty() ? "" : ", ") + name;
        return "{" + out + "}";
    }
};

TEST_P(DeviceCueTest, WithinADevicesReachItsGuardsAndOnlyTheyAreMarked) {
    StartLevel();
    std::vector<std::string> devices;
    for (auto* device : Devices()) devices.push_back(device->gameObject().name);
    ASSERT_FALSE(devices.empty());
    PutThief(kFarAway);
    Run(3);
    EXPECT_EQ(Names(Marked()), "{}") << "far from the devices";
    for (size_t i = 0; i < devices.size(); ++i) {
        // A fresh level for each device, so guards stand at their posts.
        if (i > 0) StartLevel();
        SCOPED_TRACE(std::string(GetParam()) + ": " + devices[i]);
        auto* object = engine.scene()->Find(devices[i]);
        ASSERT_NE(object, nullptr);
        engine::Flowchart& device = *object->GetComponent<engine::Flowchart>();
        PutThief(device.transform().position());
        Run(3);
        const auto marked = Marked();
        const auto sentOut = SentOut(device);
        EXPECT_FALSE(sentOut.empty()) << "every device sends for a guard";
        EXPECT_EQ(Names(marked), Names(sentOut)) << "marked within reach vs. sent out once worked";
    }
}

// The mark stands over the guard and the line runs to it from the device; stepping out of
// reach takes both away.
TEST_P(DeviceCueTest, MarkOverTheGuardAndLineFromTheDeviceFollowTheRing) {
    StartLevel();
    engine::Flowchart& device = *Devices().front();
    PutThief(device.transform().position());
    Run(3);
    const auto marked = engine.scene()->FindComponents<DeviceCue>(false);
    int shown = 0;
    for (auto* cue : marked) {
        if (!cue->shown()) continue;
        ++shown;
        const auto* mark = engine.scene()->Find("DeviceCue " + cue->gameObject().name);
        ASSERT_NE(mark, nullptr);
        EXPECT_TRUE(mark->activeInHierarchy());
        const glm::vec3 over = mark->transform().position() - cue->transform().position();
        EXPECT_NEAR(over.x, 0, 1e-3);
        EXPECT_NEAR(over.z, 0, 1e-3);
        EXPECT_GT(over.y, 2.0f) << "above the guard's head";
        // The line on the floor runs from the device to the guard's feet.
        const auto* line = engine.scene()->Find("DeviceCueLine " + cue->gameObject().name);
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->activeInHierarchy());
        const glm::vec3 from = device.transform().position(), to = cue->transform().position();
        const glm::vec3 middle = line->transform().position();
        EXPECT_NEAR(middle.x, (from.x + to.x) / 2, 1e-3);
        EXPECT_NEAR(middle.z, (from.z + to.z) / 2, 1e-3);
        EXPECT_LT(middle.y, 0.1f) << "on the floor";
        EXPECT_NEAR(line->transform().localScale().z, glm::distance(glm::vec2(from.x, from.z), glm::vec2(to.x, to.z)),
                    1e-3);
        const glm::vec3 along = line->transform().rotation() * glm::vec3(0, 0, 1);
        EXPECT_NEAR(glm::dot(glm::normalize(glm::vec2(along.x, along.z)),
                             glm::normalize(glm::vec2(to.x - from.x, to.z - from.z))),
                    1, 1e-3);
    }
    EXPECT_GT(shown, 0);
    PutThief(kFarAway);
    Run(3);
    EXPECT_EQ(Names(Marked()), "{}");
    for (auto* cue : marked) {
        for (const char* part : {"DeviceCue ", "DeviceCueLine "}) {
            const auto* object = engine.scene()->Find(part + cue->gameObject().name);
            EXPECT_FALSE(object && object->activeInHierarchy()) << part << cue->gameObject().name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, DeviceCueTest, ::testing::Values("Tutorial", "Level1", "Level3", "Level4"),
                         [](const ::testing::TestParamInfo<const char*>& level) { return std::string(level.param); });

}  // namespace
