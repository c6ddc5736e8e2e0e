// Every distractable guard of every level comes back from each device it answers to stand at
// its post facing the way the post watches, so a level looks the same after a distraction as
// before it.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/flow/Flowchart.h"

namespace {

// Plays each level with its player objects switched off, operates its devices one after another,
// and checks that the guards return to the poses they had at the start. Poses and devices are
// gathered once, after a settling second, by scanning the scene's objects. All devices then run in
// the same live scene, so each one begins with the guards wherever the device before it left them.
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kFacingDegrees = 20;   // a cone this far off still shows the post's watch
// The waiting loop asks for half of this, 0.4, so a guard may still shift a little in the extra
// second before the final check.
constexpr float kPostDistance = 0.8f;  // inside the post's volume
constexpr float kCycleSeconds = 60;    // walk out, work, wait, walk back: far more than any level needs

const char* const kLevels[] = {"Tutorial", "Level1", "Level2", "Level3", "Level4", "Level5"};

bool IsDistractable(const engine::GameObject& object) {
    for (auto& component : object.components()) {
        const std::string_view type = component->typeName();
        if (type == "Enemy1AI" || type == "Enemy2AI" || type == "TTenemyAI") return true;
        if (type == "Enemy1Script" || type == "Enemy2Script" || type == "Enemy3Script" || type == "Enemy4Script")
            return true;
    }
    return false;
}

struct Post {
    engine::GameObject* guard = nullptr;
    glm::vec3 position{0};
    glm::vec3 forward{0};
};

// The angle is unsigned, 0 to 180 degrees, and ignores height. The clamp keeps a dot product
// rounded just past 1 from turning acos into NaN. Neither vector may point straight up or down,
// since its flat part could not be normalized.
float HorizontalDegrees(glm::vec3 a, glm::vec3 b) {
    const glm::vec2 u = glm::normalize(glm::vec2(a.x, a.z));
    const glm::vec2 v = glm::normalize(glm::vec2(b.x, b.z));
    return glm::degrees(std::acos(glm::clamp(glm::dot(u, v), -1.0f, 1.0f)));
}

class LevelPostsTest : public ::testing::TestWithParam<const char*> {
protected:
    engine::Engine engine;

    // The frame count is truncated, so a leftover part of a frame is not run.
    void Seconds(float seconds) {
        for (int i = 0, n = int(seconds / kFrame); i < n; ++i) engine.RunFrame(kFrame);
    }
    // Height is ignored, and an empty list counts as being at the post.
    bool AllAtPost(const std::vector<Post>& posts, float within) const {
        for (const Post& post : posts) {
            const glm::vec3 d = post.guard->transform().position() - post.position;
            if (glm::length(glm::vec2(d.x, d.z)) > within) return false;
        }
        return true;
    }
};

TEST_P(LevelPostsTest, GuardsComeBackFacingTheirWatch) {
    const std::string level = GetParam();
    if (!std::filesystem::exists(engine.assetDir() + "/scenes/" + level + ".json"))
        GTEST_SKIP() << level << " has no scene file yet";
    ASSERT_TRUE(engine.StartScene(level));
    // The thief stays out of it: only the guards and their devices play.
    for (auto& object : engine.scene()->objects())
        if (object->CompareTag("Player")) object->SetActive(false);
    Seconds(1);

    std::vector<Post> posts;
    for (auto& object : engine.scene()->objects())
        if (IsDistractable(*object))
            posts.push_back({object.get(), object->transform().position(), object->transform().forward()});
    // Each boolean is kept as its own entry, so a flowchart with two such variables is tried
    // twice.
    std::vector<std::pair<engine::Flowchart*, std::string>> devices;
    for (auto& object : engine.scene()->objects())
        if (auto* flowchart = object->GetComponent<engine::Flowchart>())
            for (auto& [name, value] : flowchart->variables())
                if (name.ends_with("Interacted")) devices.emplace_back(flowchart, name);
    if (posts.empty()) GTEST_SKIP() << level << " has no distractable guard";

    for (auto& [flowchart, variable] : devices) {
        SCOPED_TRACE(level + ": " + flowchart->gameObject().name + " " + variable);
        flowchart->SetBooleanVariable(variable, true);
        float waited = 0;
        // Latched, because by the end of a good cycle the guards are back and their positions no
        // longer show that one ever moved more than 0.2 away.
        bool left = false;
        // Running out of time does not fail here; the expectations below report which part of the
        // cycle is missing.
        while (waited < kCycleSeconds) {
            Seconds(0.5f);
            waited += 0.5f;
            left = left || !AllAtPost(posts, 0.2f);
            if (!flowchart->GetBooleanVariable(variable) && AllAtPost(posts, kPostDistance / 2)) break;
        }
        // The loop waits on position alone, so this second gives a guard that has just arrived
        // time to turn.
        Seconds(1);
        EXPECT_TRUE(left) << "no guard answers this device";
        EXPECT_FALSE(flowchart->GetBooleanVariable(variable)) << "the device was never repaired";
        for (const Post& post : posts) {
            SCOPED_TRACE(post.guard->name);
            const glm::vec3 at = post.guard->transform().position();
            EXPECT_LT(glm::length(glm::vec2(at.x - post.position.x, at.z - post.position.z)), kPostDistance)
                << "back at the post";
            // On failure the message gives the guard's actual heading in degrees about y, where 0
            // faces +z and 90 faces +x.
            EXPECT_LT(HorizontalDegrees(post.guard->transform().forward(), post.forward), kFacingDegrees)
                << glm::degrees(std::atan2(post.guard->transform().forward().x, post.guard->transform().forward().z))
                << "facing the post's watch";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelPostsTest, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<const char*>& level) { return std::string(level.param); });

}  // namespace
