// Every guard of every level shows what it sees: its cone spans the sight fan, reaches as far
// as its rays, lies under its eye centred on its facing, is cut back only where the view from
// the eye is blocked, and stands out on every floor of the level.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/flow/Flowchart.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/view/MeshFilter.h"
#include "engine/view/MeshRenderer.h"
#include "game/guards/CSNewVision.h"
#include "game/guards/Enemy1Sight.h"
#include "game/guards/Enemy2Sight.h"
#include "game/guards/SightAlert.h"
#include "game/guards/csAreaVision.h"
#include "game/levels/TutoralManager.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kFanHalfDegrees = 45;  // the outer rays, F ± R

const char* const kLevels[] = {"Tutorial", "Level1", "Level2", "Level3", "Level4", "Level5"};
// The levels whose guards see less in the dark: each guard's vision object carries both cones.
const char* const kDarkLevels[] = {"Level4"};

struct Guard {
    engine::GameObject* object = nullptr;
    float height = 0;
    float sightDist = 0;
};

// A cone component on display, whichever class draws it.
struct Cone {
    engine::GameObject* object = nullptr;
    int angulo = 0;
    int rango = 0;
    bool dark = false;  // the short cone, shown while the guard's post is operated
};

float SignedDegrees(glm::vec3 from, glm::vec3 to) {
    const glm::vec2 a = glm::normalize(glm::vec2(from.x, from.z));
    const glm::vec2 b = glm::normalize(glm::vec2(to.x, to.z));
    // Positive towards the guard's right: +90 about y takes z to x.
    return glm::degrees(std::atan2(a.y * b.x - a.x * b.y, glm::dot(a, b)));
}

float HorizontalDistance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// Chromaticity apart, or the cone clearly brighter: a cone of the floor's own hue vanishes.
bool Contrasts(glm::vec4 cone, glm::vec4 floor) {
    const glm::vec3 c(cone), f(floor);
    const glm::vec3 cc = c / std::max(1e-3f, c.r + c.g + c.b);
    const glm::vec3 fc = f / std::max(1e-3f, f.r + f.g + f.b);
    const glm::vec3 weights(0.2126f, 0.7152f, 0.0722f);
    const float luminanceRatio = glm::dot(c, weights) / std::max(1e-3f, glm::dot(f, weights));
    return glm::distance(cc, fc) >= 0.3f || luminanceRatio >= 2.0f;
}

// A cone that is not yet a danger reads as none: faint and without hue.
bool Neutral(glm::vec4 colour) {
    const float high = std::max({colour.r, colour.g, colour.b});
    const float low = std::min({colour.r, colour.g, colour.b});
    return high > 0 && (high - low) / high < 0.1f && colour.a <= 0.25f;
}

class LevelConesTest : public ::testing::TestWithParam<const char*> {
protected:
    engine::Engine engine;

    bool Exists(const std::string& level) const {
        return std::filesystem::exists(engine.assetDir() + "/scenes/" + level + ".json");
    }

    // Guards hold still from here: only their detectors, cones and colliders run on.
    void FreezeGuards() {
        for (auto& object : engine.scene()->objects()) {
            if (!object->GetComponent<Enemy1Sight>() && !object->GetComponent<Enemy2Sight>()) continue;
            for (auto& component : object->components()) {
                engine::Behaviour* behaviour = component->AsBehaviour();
                if (!behaviour) continue;
                if (dynamic_cast<engine::Collider*>(behaviour)) continue;
                if (dynamic_cast<Enemy1Sight*>(behaviour) || dynamic_cast<Enemy2Sight*>(behaviour)) continue;
                behaviour->SetEnabled(false);
            }
        }
    }

    std::vector<Guard> Guards() const {
        std::vector<Guard> guards;
        for (auto& object : engine.scene()->objects()) {
            // The tutorial's guard starts with its sight off, cone and all still on show.
            if (auto* sight = object->GetComponent<Enemy1Sight>(); sight)
                guards.push_back({object.get(), sight->Height, sight->SightDist});
            if (auto* sight = object->GetComponent<Enemy2Sight>(); sight && sight->enabled())
                guards.push_back({object.get(), sight->Height, sight->SightDist});
        }
        return guards;
    }

    static void CollectCones(engine::GameObject& object, std::vector<Cone>& cones) {
        for (auto* child : object.children()) {
            const bool shown = child->activeInHierarchy();
            if (auto* c = child->GetComponent<csAreaVision>(); c && c->enabled() && shown)
                cones.push_back({child, c->angulo, c->rango, false});
            if (auto* c = child->GetComponent<CSNewVision>(); c && c->enabled() && shown)
                cones.push_back({child, c->angulo, c->rango, true});
            CollectCones(*child, cones);
        }
    }

    // Flat renderers at floor height: the floors, carpets and pads a cone may lie on.
    std::vector<engine::MeshRenderer*> Floors() const {
        std::vector<engine::MeshRenderer*> floors;
        for (auto& object : engine.scene()->objects()) {
            auto* renderer = object->GetComponent<engine::MeshRenderer>();
            if (!renderer || (renderer->shape != "plane" && renderer->shape != "box")) continue;
            const float top = object->transform().position().y + (renderer->shape == "box" ? renderer->size.y / 2 : 0);
            if (top > 0.1f || top < -0.05f) continue;
            if (renderer->size.x < 1 || renderer->size.z < 1) continue;
            floors.push_back(renderer);
        }
        return floors;
    }

    void CheckCone(const Guard& guard, const Cone& cone) {
        auto* mesh = cone.object->GetComponent<engine::MeshFilter>();
        ASSERT_NE(mesh, nullptr);
        ASSERT_GE(mesh->vertices.size(), 3u);
        const engine::Transform& guardPose = guard.object->transform();
        const engine::Transform& conePose = cone.object->transform();
        const glm::vec3 forward = guardPose.forward();
        const glm::vec3 eye = guardPose.position() + glm::vec3(0, guard.height, 0);

        EXPECT_EQ(cone.angulo, 91) << "one rim vertex per degree across the fan's 90 degrees";
        EXPECT_FLOAT_EQ(float(cone.rango), guard.sightDist) << "the cone reaches as far as the rays";

        const glm::vec3 centre = conePose.TransformPoint(mesh->vertices[0]);
        EXPECT_LT(HorizontalDistance(centre, eye), 0.05f) << "the cone starts under the eye";
        EXPECT_LT(std::abs(centre.y - guardPose.position().y), 0.15f) << "the cone lies on the floor";

        // The uncut rim's ends are the fan's outer rays; its middle is the facing.
        const glm::vec3 first = conePose.TransformDirection(glm::vec3(1, 0, 0));
        const float lastDegrees = float(cone.angulo - 1);
        const glm::vec3 last = conePose.TransformDirection(
            glm::vec3(std::cos(glm::radians(lastDegrees)), 0, std::sin(glm::radians(lastDegrees))));
        const float a = SignedDegrees(forward, first);
        const float b = SignedDegrees(forward, last);
        EXPECT_NEAR(std::min(a, b), -kFanHalfDegrees, 1.0f) << "left edge";
        EXPECT_NEAR(std::max(a, b), kFanHalfDegrees, 1.0f) << "right edge";
        EXPECT_NEAR((a + b) / 2, 0, 1.0f) << "centred on the facing";

        // Each rim vertex stops where a ray from the eye in its direction stops.
        int mismatched = 0;
        std::string firstMismatch;
        for (size_t k = 1; k < mesh->vertices.size(); ++k) {
            const glm::vec3 rim = conePose.TransformPoint(mesh->vertices[k]);
            glm::vec3 direction = rim - centre;
            direction.y = 0;
            if (glm::length(direction) < 1e-4f) continue;
            direction = glm::normalize(direction);
            engine::RaycastHit hit;
            float seen = guard.sightDist;
            if (engine::Physics::Raycast(eye, direction, guard.sightDist, hit) &&
                !hit.gameObject().CompareTag("Player"))
                seen = HorizontalDistance(hit.point, eye);
            const float shown = HorizontalDistance(rim, centre);
            if (std::abs(seen - shown) <= 0.25f) continue;
            if (!mismatched++)
                firstMismatch = "rim vertex " + std::to_string(k) + ": shown " + std::to_string(shown) + ", seen " +
                                std::to_string(seen) + (seen < shown ? "" : " (something below the eye cuts the cone)");
        }
        EXPECT_EQ(mismatched, 0) << firstMismatch;

        auto* look = cone.object->GetComponent<engine::MeshRenderer>();
        ASSERT_NE(look, nullptr);
        // The tutorial's faint grey cone, before its guard looks, is held to the floor it lies on
        // by its own test.
        if (Neutral(look->color)) return;
        for (engine::MeshRenderer* floor : Floors()) {
            EXPECT_TRUE(Contrasts(look->color, floor->color))
                << "cone colour too close to the floor \"" << floor->gameObject().name << "\"";
        }
        // A caught guard's flash must not look like some other guard's cone at rest.
        const glm::vec3 rest(look->color), flash(SightAlert::kFlashColor);
        EXPECT_GE(glm::distance(rest / (rest.r + rest.g + rest.b), flash / (flash.r + flash.g + flash.b)), 0.15f)
            << "cone colour too close to the caught guard's flash";
    }
};

TEST_P(LevelConesTest, EveryConeShowsWhatItsGuardSees) {
    const std::string level = GetParam();
    if (!Exists(level)) GTEST_SKIP() << level << " has no scene file yet";
    ASSERT_TRUE(engine.StartScene(level));
    engine.RunFrame(kFrame);
    FreezeGuards();
    for (int i = 0; i < 4; ++i) engine.RunFrame(kFrame);
    ASSERT_EQ(engine.scene()->name(), level) << "no guard sees the thief where she starts";

    const std::vector<Guard> guards = Guards();
    ASSERT_FALSE(guards.empty());
    for (const Guard& guard : guards) {
        SCOPED_TRACE(level + ": " + guard.object->name);
        std::vector<Cone> cones;
        CollectCones(*guard.object, cones);
        ASSERT_EQ(cones.size(), 1u) << "one cone on display per guard";
        CheckCone(guard, cones[0]);
    }
}

// A guard whose vision object also carries the short cone shows it, and only it, once its
// post is operated and it sees 1 unit in the dark.
TEST_P(LevelConesTest, InTheDarkTheShortConeShowsWhatItsGuardSees) {
    const std::string level = GetParam();
    if (std::find(std::begin(kDarkLevels), std::end(kDarkLevels), level) == std::end(kDarkLevels))
        GTEST_SKIP() << level << " has no dark";
    if (!Exists(level)) GTEST_SKIP() << level << " has no scene file yet";
    ASSERT_TRUE(engine.StartScene(level));
    engine.RunFrame(kFrame);
    FreezeGuards();
    for (int i = 0; i < 4; ++i) engine.RunFrame(kFrame);

    const std::vector<Guard> dark = Guards();
    ASSERT_FALSE(dark.empty());
    for (const Guard& guard : dark) {
        bool carriesShort = false;
        for (auto* child : guard.object->children()) carriesShort = carriesShort || child->GetComponent<CSNewVision>();
        EXPECT_TRUE(carriesShort) << guard.object->name << " has no short cone";
    }

    std::vector<std::pair<engine::Flowchart*, std::string>> posts;
    for (auto& object : engine.scene()->objects())
        if (auto* flowchart = object->GetComponent<engine::Flowchart>())
            for (auto& [name, value] : flowchart->variables())
                if (name.ends_with("Interacted")) posts.emplace_back(flowchart, name);
    for (auto& [flowchart, variable] : posts) flowchart->SetBooleanVariable(variable, true);
    for (int i = 0; i < 4; ++i) engine.RunFrame(kFrame);

    for (const Guard& before : dark) {
        SCOPED_TRACE(level + ": " + before.object->name + " in the dark");
        auto* sight = before.object->GetComponent<Enemy1Sight>();
        ASSERT_NE(sight, nullptr);
        EXPECT_FLOAT_EQ(sight->SightDist, 1) << "its post is operated";
        std::vector<Cone> cones;
        CollectCones(*before.object, cones);
        ASSERT_EQ(cones.size(), 1u) << "one cone on display per guard";
        EXPECT_TRUE(cones[0].dark) << "the short cone";
        CheckCone({before.object, before.height, sight->SightDist}, cones[0]);
    }
}

// The tutorial's guard shows a faint grey cone until the story lets it look; then the cone on
// top is the levels' own red, the colour that means "it sees you" everywhere.
TEST_F(LevelConesTest, TheTutorialsConeIsNeutralUntilItsGuardWatchesThenTheLevelsRed) {
    if (!Exists("Tutorial") || !Exists("Level1")) GTEST_SKIP();
    ASSERT_TRUE(engine.StartScene("Level1"));
    engine.RunFrame(kFrame);
    engine::GameObject* levelCone = engine.scene()->Find("Enemy1/Cone");
    ASSERT_NE(levelCone, nullptr);
    const glm::vec4 danger = levelCone->GetComponent<engine::MeshRenderer>()->color;
    const float dangerGlow = levelCone->GetComponent<engine::MeshRenderer>()->emissive;

    ASSERT_TRUE(engine.StartScene("Tutorial"));
    engine.RunFrame(kFrame);
    engine::GameObject* guard = engine.scene()->Find("Enemy1");
    auto managers = engine.scene()->FindComponents<TutoralManager>();
    ASSERT_TRUE(guard && managers.size() == 1u);
    std::vector<Cone> cones;
    CollectCones(*guard, cones);
    ASSERT_EQ(cones.size(), 1u);
    const glm::vec4 idle = cones[0].object->GetComponent<engine::MeshRenderer>()->color;
    EXPECT_TRUE(Neutral(idle)) << "before the guard looks: (" << idle.r << ", " << idle.g << ", " << idle.b << ", "
                               << idle.a << ")";

    managers[0]->ShowEnemyLOS();
    managers[0]->ShowKey();
    engine.RunFrame(kFrame);
    ASSERT_TRUE(guard->GetComponent<Enemy1Sight>()->enabled()) << "the guard watches now";
    cones.clear();
    CollectCones(*guard, cones);
    ASSERT_FALSE(cones.empty());
    const Cone* top = &cones[0];
    for (const Cone& cone : cones) {
        if (cone.object->transform().position().y > top->object->transform().position().y) top = &cone;
    }
    const engine::MeshRenderer& watching = *top->object->GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(watching.color, danger) << "the cone on top is the levels' red";
    EXPECT_FLOAT_EQ(watching.emissive, dangerGlow);
    const glm::vec3 post = guard->transform().position();
    int under = 0;
    for (engine::MeshRenderer* floor : Floors()) {
        EXPECT_TRUE(Contrasts(watching.color, floor->color)) << "on \"" << floor->gameObject().name << "\"";
        const glm::vec3 centre = floor->gameObject().transform().position();
        if (std::abs(post.x - centre.x) > floor->size.x / 2 || std::abs(post.z - centre.z) > floor->size.z / 2)
            continue;
        ++under;
        EXPECT_TRUE(Contrasts(idle, floor->color)) << "the grey cone on \"" << floor->gameObject().name << "\"";
    }
    EXPECT_GT(under, 0) << "the guard's post lies on a floor";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelConesTest, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<const char*>& level) { return std::string(level.param); });

}  // namespace
