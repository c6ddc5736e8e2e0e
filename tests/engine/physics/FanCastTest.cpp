// A fan of casts from one origin answers every ray exactly as a lone cast would: the same
// collider, distance, point and normal, over a table of random scenes and fans.
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::FanRay;
using engine::Physics;
using engine::RaycastHit;

bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
bool SameBits(glm::vec3 a, glm::vec3 b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z); }

class FanCastTest : public PhysicsFixture {
protected:
    std::mt19937 rng;

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    glm::vec3 Point(float extent) { return {Uniform(-extent, extent), Uniform(-1, 3), Uniform(-extent, extent)}; }

    // Boxes (some turned, some in rows touching face to face so hits tie), spheres, capsules,
    // a floor under all, trigger volumes and IgnoreRaycast objects rays must pass through.
    void BuildScene(int objects, float extent) {
        Box("Floor", {0, -0.5f, 0}, {4 * extent, 1, 4 * extent});
        for (int i = 0; i < objects; ++i) {
            const std::string name = "Thing" + std::to_string(i);
            const glm::vec3 at = Point(extent);
            switch (i % 5) {
            case 0: {
                auto& box = Box(name, at, {Uniform(0.2f, 3), Uniform(0.2f, 3), Uniform(0.2f, 3)});
                box.transform().SetRotation(glm::angleAxis(Uniform(0, 6.3f), glm::normalize(Point(1) + 0.1f)));
                break;
            }
            case 1:
                // Two boxes sharing a face: a ray along the row meets both at once.
                Box(name, at, {1, 1, 1});
                Box(name + "b", at + glm::vec3(1, 0, 0), {1, 1, 1});
                break;
            case 2: Sphere(name, at, Uniform(0.2f, 1.5f), i % 10 == 2); break;
            case 3: Capsule(name, at, Uniform(0.2f, 0.6f), Uniform(1.2f, 2.5f)); break;
            default: {
                auto& post = Box(name, at, {Uniform(0.2f, 2), 2, Uniform(0.2f, 2)});
                if (i % 10 == 4) post.gameObject().layer = engine::Layer::IgnoreRaycast;
                break;
            }
            }
        }
    }

    // Moves some objects a little and some far, so leaves carry their margins.
    void Stir(float extent) {
        for (auto& object : scene.objects()) {
            if (object->name == "Floor" || Uniform(0, 1) < 0.5f) continue;
            glm::vec3 p = object->transform().position();
            object->transform().SetPosition(Uniform(0, 1) < 0.7f ? p + Point(0.15f) : Point(extent));
        }
    }

    // Casts the fan, then each ray alone, and says whether every answer agreed.
    void ExpectSameAsLoneCasts(glm::vec3 origin, const std::vector<FanRay>& rays, int& hitCount) {
        std::vector<RaycastHit> fan(rays.size());
        Physics::RaycastFan(origin, rays, fan);
        for (size_t i = 0; i < rays.size(); ++i) {
            SCOPED_TRACE("ray " + std::to_string(i));
            RaycastHit alone;
            const bool hit = Physics::Raycast(origin, rays[i].direction, rays[i].maxDistance, alone);
            ASSERT_EQ(fan[i].collider != nullptr, hit);
            if (!hit) continue;
            ++hitCount;
            EXPECT_EQ(fan[i].collider, alone.collider);
            EXPECT_EQ(fan[i].distance, alone.distance);
            EXPECT_TRUE(SameBits(fan[i].point, alone.point));
            EXPECT_TRUE(SameBits(fan[i].normal, alone.normal));
        }
    }
};

TEST_F(FanCastTest, EveryRayOfAFanAnswersAsALoneCast) {
    struct Case {
        const char* name;
        unsigned seed;
        int objects;
        float extent;
        float reach;  // rays reach up to this far; past the shared reach they walk the tree
    };
    const Case cases[] = {
        {"sparse, short sight", 1, 20, 12, 5},  {"crowded, short sight", 2, 80, 6, 5},
        {"crowded, cone reach", 3, 60, 8, 9},   {"long rays through the tree", 4, 40, 20, 40},
        {"rows touching, tight", 5, 100, 4, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& object : scene.objects()) engine::Destroy(object.get());
        Frame();
        rng.seed(c.seed);
        BuildScene(c.objects, c.extent);
        Frame();
        Stir(c.extent);
        Frame();
        int hitCount = 0;
        for (int fan = 0; fan < 40; ++fan) {
            // Origins at random, and inside objects (a guard's eye in its own capsule).
            glm::vec3 origin = Point(c.extent);
            if (fan % 3 == 0) origin = scene.objects()[size_t(fan) % scene.objects().size()]->transform().position();
            std::vector<FanRay> rays;
            const int count = 1 + fan % 50;
            const glm::vec3 axis = glm::normalize(Point(1) + 0.1f);
            for (int r = 0; r < count; ++r) {
                FanRay ray;
                // Half the fans lie flat like a cone's rim, half point anywhere.
                ray.direction =
                    fan % 2 ? glm::vec3(std::cos(0.14f * float(r)), 0, std::sin(0.14f * float(r))) * Uniform(0.5f, 2.0f)
                            : Point(1) + axis;
                ray.maxDistance = Uniform(0, c.reach);
                if (r % 17 == 5) ray.direction = glm::vec3(0);  // misses
                if (r % 19 == 7) ray.maxDistance = -1;          // misses
                rays.push_back(ray);
            }
            ExpectSameAsLoneCasts(origin, rays, hitCount);
            if (HasFatalFailure()) return;
        }
        // The table means nothing unless many rays hit something.
        EXPECT_GT(hitCount, 30);
    }
}

TEST_F(FanCastTest, LinesFromOnePointAnswerAsLoneLinecasts) {
    rng.seed(7);
    BuildScene(60, 6);
    Frame();
    Stir(6);
    Frame();
    int hits = 0;
    for (int fan = 0; fan < 30; ++fan) {
        const glm::vec3 from = Point(6);
        std::vector<glm::vec3> ends;
        for (int k = 0; k < 45; ++k) {
            const float a = 0.0174533f * float(k);
            ends.push_back(from + glm::vec3(std::cos(a), 0, std::sin(a)) * Uniform(0, 8));
        }
        ends.push_back(from);  // a line of no length misses
        std::vector<RaycastHit> fanHits(ends.size());
        Physics::LinecastFan(from, ends, fanHits);
        for (size_t i = 0; i < ends.size(); ++i) {
            RaycastHit alone;
            const bool hit = Physics::Linecast(from, ends[i], alone);
            ASSERT_EQ(fanHits[i].collider != nullptr, hit);
            if (!hit) continue;
            ++hits;
            EXPECT_EQ(fanHits[i].collider, alone.collider);
            EXPECT_TRUE(SameBits(fanHits[i].point, alone.point));
            EXPECT_TRUE(SameBits(fanHits[i].normal, alone.normal));
        }
    }
    EXPECT_GT(hits, 100);
}

// Short casts find their targets by cells of the ground plan, long ones walk the tree: over a
// wide scene (walls across many cells, things far out past where cells are kept, things that
// moved from cell to cell) a short ray must meet exactly what a long one meets within its reach.
TEST_F(FanCastTest, ShortCastsSeeWhatLongCastsSee) {
    rng.seed(11);
    Box("Floor", {0, -0.5f, 0}, {600, 1, 600});
    Box("LongWall", {0, 1, 0}, {300, 2, 1});
    Box("FarPost", {30000, 0, 0}, {2, 2, 2});
    Sphere("FarBall", {-30000, 0, 30002}, 1);
    for (int i = 0; i < 160; ++i) {
        const glm::vec3 at = Point(120);
        if (i % 2) Capsule("Walker" + std::to_string(i), at, 0.4f, 1.8f);
        else Box("Crate" + std::to_string(i), at, {Uniform(0.3f, 12), Uniform(0.3f, 2), Uniform(0.3f, 12)});
    }
    Frame();
    // Half of them walk off to other cells, some a long way.
    for (auto& object : scene.objects()) {
        if (object->name.rfind("Walker", 0) != 0 || Uniform(0, 1) < 0.5f) continue;
        object->transform().SetPosition(object->transform().position() + Point(Uniform(0, 1) < 0.5f ? 3 : 40));
    }
    Frame();
    const glm::vec3 far[] = {{30000, 0, 4}, {-30000, 0, 30006}};
    int hitCount = 0;
    for (int i = 0; i < 600; ++i) {
        SCOPED_TRACE("cast " + std::to_string(i));
        const glm::vec3 origin = i < 20 ? far[i % 2] : Point(120);
        glm::vec3 direction = Point(1) - glm::vec3(0, 1, 0);
        if (i < 20) direction = {0, 0, -1};  // at the far post or ball, 3 m off
        const float reach = Uniform(1, 15);
        RaycastHit shortHit, longHit;
        const bool shortHits = Physics::Raycast(origin, direction, reach, shortHit);
        const bool longHits = Physics::Raycast(origin, direction, 1000, longHit) && longHit.distance <= reach;
        ASSERT_EQ(shortHits, longHits);
        if (!shortHits) continue;
        ++hitCount;
        EXPECT_EQ(shortHit.collider, longHit.collider);
        EXPECT_TRUE(SameBits(shortHit.distance, longHit.distance));
        EXPECT_TRUE(SameBits(shortHit.normal, longHit.normal));
    }
    EXPECT_GT(hitCount, 200);
}

TEST_F(FanCastTest, FanSeesChangesMadeSinceTheLastCast) {
    auto& wall = Box("Wall", {0, 0, 5}, {2, 2, 1});
    Frame();
    const FanRay rays[] = {{{0, 0, 1}, 8}, {{0.1f, 0, 1}, 8}};
    RaycastHit hits[2];
    Physics::RaycastFan({0, 0, 0}, rays, hits);
    ASSERT_EQ(hits[0].collider, &wall);
    EXPECT_NEAR(hits[0].distance, 4.5f, 1e-3f);

    // Moved, then switched off, between fans from the same point.
    wall.transform().SetPosition({0, 0, 3});
    Physics::SyncTransforms();
    Physics::RaycastFan({0, 0, 0}, rays, hits);
    ASSERT_EQ(hits[0].collider, &wall);
    EXPECT_NEAR(hits[0].distance, 2.5f, 1e-3f);
    wall.SetEnabled(false);
    Physics::RaycastFan({0, 0, 0}, rays, hits);
    EXPECT_EQ(hits[0].collider, nullptr);
    EXPECT_EQ(hits[1].collider, nullptr);
}

}  // namespace
}  // namespace physics_test
