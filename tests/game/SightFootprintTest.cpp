// Wherever a guard's rays can catch the thief, the screen shows it: her footprint ring touches
// the guard's cone or sight lines as drawn. For each level, guards are watched on their rounds;
// at each pose the thief is tried on a grid round every guard, and wherever her ring would lie
// clear of all that is drawn, the real fan must miss her.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/view/MeshFilter.h"
#include "game/guards/CSNewVision.h"
#include "game/guards/Enemy1Sight.h"
#include "game/guards/Enemy2Sight.h"
#include "game/guards/SightFan.h"
#include "game/guards/SightLines.h"
#include "game/guards/csAreaVision.h"
#include "game/player/Footprint.h"
#include "game/player/TapToMove.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kGrid = 0.1f;         // between tried positions
constexpr float kPoseSeconds = 0.5f;  // between watched poses of walking guards

struct LevelCase {
    const char* scene;
    float watchSeconds;  // how long the guards are followed on their rounds
};
const LevelCase kCases[] = {
    {"Tutorial", 0}, {"Level1", 0}, {"Level2", 16}, {"Level3", 0}, {"Level4", 0}, {"Level5", 16},
};

struct Triangle {
    glm::vec2 a, b, c;
};

float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / std::max(1e-12f, glm::dot(ab, ab)), 0.0f, 1.0f);
    return glm::length(p - (a + t * ab));
}

// Horizontal distance from p to the triangle, 0 inside it.
float TriangleDistance(glm::vec2 p, const Triangle& t) {
    const float d1 = Cross(t.b - t.a, p - t.a), d2 = Cross(t.c - t.b, p - t.b), d3 = Cross(t.a - t.c, p - t.c);
    const bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
    if (!(negative && positive)) return 0;
    return std::min({SegmentDistance(p, t.a, t.b), SegmentDistance(p, t.b, t.c), SegmentDistance(p, t.c, t.a)});
}

glm::vec2 Flat(glm::vec3 v) { return {v.x, v.z}; }

void AddTriangles(const engine::GameObject& object, std::vector<Triangle>& out) {
    const auto* mesh = object.GetComponent<engine::MeshFilter>();
    if (!mesh) return;
    const engine::Transform& pose = object.transform();
    for (size_t i = 0; i + 2 < mesh->triangles.size(); i += 3) {
        out.push_back({Flat(pose.TransformPoint(mesh->vertices[mesh->triangles[i]])),
                       Flat(pose.TransformPoint(mesh->vertices[mesh->triangles[i + 1]])),
                       Flat(pose.TransformPoint(mesh->vertices[mesh->triangles[i + 2]]))});
    }
}

struct Guard {
    engine::GameObject* object = nullptr;
    engine::Behaviour* detector = nullptr;
    float height = 0;
    float sightDist = 0;
    std::vector<Triangle> drawn;  // its cone on display and its sight lines
    float floorY = 0;             // of the cone
};

class SightFootprintTest : public ::testing::TestWithParam<LevelCase> {
protected:
    engine::Engine engine;
    engine::GameObject* thief = nullptr;
    float footprint = 0;
    const glm::vec3 kParked{0, -100, 0};  // under the floor, out of every ray

    std::vector<Guard> Guards() {
        std::vector<Guard> guards;
        for (auto& object : engine.scene()->objects()) {
            Guard guard;
            guard.object = object.get();
            if (auto* sight = object->GetComponent<Enemy1Sight>()) {
                guard.detector = sight;
                guard.height = sight->Height;
                guard.sightDist = sight->SightDist;
            } else if (auto* sight2 = object->GetComponent<Enemy2Sight>()) {
                guard.detector = sight2;
                guard.height = sight2->Height;
                guard.sightDist = sight2->SightDist;
            } else {
                continue;
            }
            if (!guard.detector->enabled()) continue;
            Collect(*object, guard);
            guards.push_back(guard);
        }
        return guards;
    }

    static void Collect(engine::GameObject& object, Guard& guard) {
        for (auto* child : object.children()) {
            if (!child->activeInHierarchy()) continue;
            auto* area = child->GetComponent<csAreaVision>();
            auto* near = child->GetComponent<CSNewVision>();
            if ((area && area->enabled()) || (near && near->enabled())) {
                AddTriangles(*child, guard.drawn);
                guard.floorY = child->transform().position().y;
            }
            if (child->GetComponent<SightLines>()) AddTriangles(*child, guard.drawn);
            Collect(*child, guard);
        }
    }

    // A point whose distance from every ray's full length is more than the thief's radius
    // cannot be caught, whatever stands in the way.
    bool WithinFan(const Guard& guard, glm::vec2 p) const {
        glm::vec3 directions[guards::kSightRays];
        guards::SightFanDirections(guard.object->transform(), directions);
        const glm::vec2 eye = Flat(guard.object->transform().position());
        for (const glm::vec3& d : directions) {
            if (SegmentDistance(p, eye, eye + Flat(d) * guard.sightDist) <= footprint + 0.1f) return true;
        }
        return false;
    }

    bool Seen(const Guard& guard, glm::vec3 at) {
        thief->transform().SetPosition(at);
        engine::Physics::SyncTransforms();
        bool seen = false;
        guards::CastSightFan(guard.object->transform(), guard.height, guard.sightDist, [&](int) { seen = true; });
        return seen;
    }

    // Every position round the guard that its fan catches lies under the drawn cone or lines.
    void CheckPose(const Guard& guard, int& tried, std::string& worst, float& worstMiss, int& misses) {
        const glm::vec3 centre = guard.object->transform().position();
        const float reach = guard.sightDist + footprint + 0.2f;
        for (float x = -reach; x <= reach; x += kGrid) {
            for (float z = -reach; z <= reach; z += kGrid) {
                const glm::vec3 at{centre.x + x, centre.y, centre.z + z};
                const glm::vec2 p = Flat(at);
                if (!WithinFan(guard, p)) continue;
                float nearest = 1e9f;
                for (const Triangle& t : guard.drawn) nearest = std::min(nearest, TriangleDistance(p, t));
                if (nearest <= footprint) continue;
                ++tried;
                if (!Seen(guard, at)) continue;
                ++misses;
                if (nearest - footprint > worstMiss) {
                    worstMiss = nearest - footprint;
                    worst = guard.object->name + " at (" + std::to_string(centre.x) + ", " + std::to_string(centre.z) +
                            ") sees the thief at (" + std::to_string(at.x) + ", " + std::to_string(at.z) +
                            "), her ring " + std::to_string(nearest - footprint) + " clear of what it draws";
                }
            }
        }
        thief->transform().SetPosition(kParked);
        engine::Physics::SyncTransforms();
    }
};

TEST_P(SightFootprintTest, WhereverAGuardCanSeeHerHerRingTouchesWhatItDraws) {
    const LevelCase level = GetParam();
    ASSERT_TRUE(engine.StartScene(level.scene));
    engine.RunFrame(kFrame);
    thief = engine.scene()->Find("Player");
    ASSERT_NE(thief, nullptr);
    auto* capsule = thief->GetComponent<engine::CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    footprint = capsule->radius;

    // Her ring is her collider's edge, on the cones' floor.
    engine::GameObject* ring = nullptr;
    for (auto* child : thief->children()) {
        if (child->GetComponent<Footprint>()) ring = child;
    }
    ASSERT_NE(ring, nullptr) << "the thief has a footprint ring";
    const auto* band = ring->GetComponent<engine::MeshFilter>();
    float outer = 0;
    for (glm::vec3 v : band->vertices)
        outer = std::max(outer,
                         glm::length(Flat(ring->transform().TransformPoint(v)) - Flat(thief->transform().position())));
    EXPECT_NEAR(outer, footprint, 1e-3f);

    // A guard whose detector is off (the tutorial's, until the story lets it look) draws no lines.
    for (auto* lines : engine.scene()->FindComponents<SightLines>()) {
        auto* guardObject = lines->gameObject().parent();
        auto* sight = guardObject ? guardObject->GetComponent<Enemy1Sight>() : nullptr;
        if (sight && !sight->enabled()) {
            EXPECT_TRUE(lines->GetComponent<engine::MeshFilter>()->triangles.empty()) << guardObject->name;
        }
    }

    // She stands aside: the guards walk their rounds unseeing, every detector looking (the
    // tutorial's too, which the story turns on later).
    thief->GetComponent<engine::NavMeshAgent>()->SetEnabled(false);
    thief->GetComponent<TapToMove>()->SetEnabled(false);
    thief->transform().SetPosition(kParked);
    for (auto& object : engine.scene()->objects()) {
        if (auto* sight = object->GetComponent<Enemy1Sight>()) sight->SetEnabled(true);
    }

    int poses = 0, tried = 0, misses = 0;
    std::string worst;
    float worstMiss = 0;
    for (float watched = 0;; watched += kPoseSeconds) {
        // Hold the guards still for two frames, so the cones are cut at the pose the rays use.
        std::vector<engine::NavMeshAgent*> halted;
        for (auto* agent : engine.scene()->FindComponents<engine::NavMeshAgent>()) {
            if (agent->gameObject().GetComponent<Enemy1Sight>() || agent->gameObject().GetComponent<Enemy2Sight>()) {
                if (!agent->isStopped()) halted.push_back(agent);
                agent->Stop();
            }
        }
        engine.RunFrame(kFrame);
        engine.RunFrame(kFrame);
        ASSERT_EQ(engine.scene()->name(), level.scene) << "nobody saw the thief aside";
        const float floorOffset = ring->transform().localPosition().y;
        for (const Guard& guard : Guards()) {
            SCOPED_TRACE(guard.object->name);
            ASSERT_FALSE(guard.drawn.empty());
            EXPECT_NEAR(guard.floorY - guard.object->transform().position().y, floorOffset, 1e-3f)
                << "her ring lies at the cones' height";
            CheckPose(guard, tried, worst, worstMiss, misses);
        }
        ++poses;
        for (auto* agent : halted) agent->Resume();
        if (watched + kPoseSeconds > level.watchSeconds) break;
        for (float t = 0; t < kPoseSeconds; t += kFrame) engine.RunFrame(kFrame);
    }
    EXPECT_EQ(misses, 0) << misses << " positions seen outside what is drawn; the farthest: " << worst;
    EXPECT_GT(tried, 0) << "positions just outside the drawn cones were tried";
    RecordProperty("poses", poses);
    RecordProperty("tried", tried);
}

INSTANTIATE_TEST_SUITE_P(Levels, SightFootprintTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LevelCase>& level) {
                             return std::string(level.param.scene);
                         });

}  // namespace
