// Ray and line casts: nearest hit, and the rules on triggers, the IgnoreRaycast layer, start
// points inside colliders and the maximum distance.
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::Physics;
using engine::RaycastHit;

// Adds nothing to the fixture but a suite name. The tests place colliders, run a Frame so that the
// physics world takes them in, and then cast.
class RaycastTest : public PhysicsFixture {};

TEST_F(RaycastTest, ReturnsNearestOfSeveralAlongTheRay) {
    // The far box is created before the near one, so an answer that took the first collider made
    // would fail. The near face is at 5 - 0.5 = 4.5, and its normal points back at the ray.
    Box("Far", {0, 0, 10}, {4, 4, 1});
    Box("Near", {0, 0, 5}, {4, 4, 1});
    Sphere("Farther", {0, 0, 20}, 1);
    Frame();

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.gameObject().name, "Near");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
}

TEST_F(RaycastTest, SkipsWhatRaysMayNotHit) {
    struct Case {
        const char* name;
        bool trigger;
        engine::Layer layer;
        bool inactive;
        bool disabled;
    };
    // Each row changes one thing only, so a failure names the rule that broke.
    const Case cases[] = {
        {"trigger volume", true, engine::Layer::Default, false, false},
        {"IgnoreRaycast layer", false, engine::Layer::IgnoreRaycast, false, false},
        {"inactive object", false, engine::Layer::Default, true, false},
        {"disabled collider", false, engine::Layer::Default, false, true},
    };
    // The wall stands behind the blocker and outlives all the cases. Hitting it shows that the ray
    // went on through the blocker instead of just missing.
    auto& wall = Box("Wall", {0, 0, 8}, {4, 4, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& blocker = Box("Blocker", {0, 0, 3}, {4, 4, 1}, c.trigger);
        blocker.gameObject().layer = c.layer;
        if (c.inactive) blocker.gameObject().SetActive(false);
        if (c.disabled) blocker.SetEnabled(false);
        Frame();

        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
        EXPECT_EQ(hit.collider, &wall);
        // Removes this blocker and runs a frame, so that the next case starts with the wall alone.
        engine::Destroy(&blocker.gameObject());
        Frame();
    }
}

TEST_F(RaycastTest, TriggerAndLayerChangesAtRunTimeTakeEffect) {
    auto& blocker = Box("Blocker", {0, 0, 3}, {4, 4, 1});
    Frame();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));

    blocker.isTrigger = true;
    Frame();
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));

    // The trigger flag is cleared first, so that the layer alone accounts for the next miss. The
    // layer is put back in the same way before the collider is disabled.
    blocker.isTrigger = false;
    blocker.gameObject().layer = engine::Layer::IgnoreRaycast;
    Frame();
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));

    blocker.gameObject().layer = engine::Layer::Default;
    blocker.SetEnabled(false);
    Frame();
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    blocker.SetEnabled(true);
    Frame();
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
}

TEST_F(RaycastTest, NeverHitsTheColliderContainingTheStart) {
    // A guard's eye inside its own capsule, looking at a player in front of it.
    auto& guard = Capsule("Guard", {0, 1, 0}, 0.5f, 2);
    Capsule("Player", {0, 1, 4}, 0.5f, 2);
    // The room reaches 0.6 from the centre and the guard 0.5, so the eye at y = 1.5 is inside both
    // and the ray has to leave both without a hit.
    auto& room = Box("Room", {0, 1, 0}, {1.2f, 1.2f, 1.2f});
    Frame();

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1.5f, 0}, {0, 0, 1}, 10, hit));
    EXPECT_EQ(hit.gameObject().name, "Player");
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
    // From outside, the same colliders stop the ray.
    ASSERT_TRUE(Physics::Raycast({0, 1.5f, -5}, {0, 0, 1}, 10, hit));
    // Coming from z = -5, the ray meets the room's face at -0.6 just before the guard's surface at
    // -0.5. The guard can be hit only once the room is off.
    EXPECT_EQ(hit.collider, &room);
    // No Frame or SyncTransforms follows: disabling a collider has to show in the very next cast.
    room.SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast({0, 1.5f, -5}, {0, 0, 1}, 10, hit));
    EXPECT_EQ(hit.collider, &guard);
}

TEST_F(RaycastTest, MaxDistanceIsInclusiveUpToTheSurface) {
    Capsule("Player", {0, 1, 5.4f}, 0.5f, 2);  // surface 4.9 from the eye
    Frame();
    struct Case {
        const char* name;
        float maxDistance;
        bool hits;
    };
    // The two near cases stay 0.05 either side of the surface, so rounding can't decide them.
    const Case cases[] = {{"just inside", 4.95f, true}, {"just outside", 4.85f, false}, {"zero", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        EXPECT_EQ(Physics::Raycast({0, 1, 0}, {0, 0, 1}, c.maxDistance, hit), c.hits);
    }
}

TEST_F(RaycastTest, FollowsRotatedAndScaledBoxes) {
    struct Case {
        const char* name;
        glm::vec3 eulerDegrees;
        glm::vec3 scale;
        float distance;   // along +z from the origin to the box at z = 10
        bool hitsAtSide;  // a parallel ray 1.2 to the right
    };
    // The distance is 10 less half the box's depth along z: a depth of 4 gives 8, and a box turned
    // 45 degrees shows a corner, half its diagonal nearer. The side ray at x = 1.2 hits only boxes
    // 4 wide in world x, which reach 2; the turned unit box reaches about 0.71. In the last two
    // rows the quarter turn swaps local x and z.
    const Case cases[] = {
        {"plain", {0, 0, 0}, {1, 1, 1}, 9.5f, false},
        {"scaled deep", {0, 0, 0}, {1, 1, 4}, 8.0f, false},
        {"scaled wide", {0, 0, 0}, {4, 1, 1}, 9.5f, true},
        {"turned 45 degrees", {0, 45, 0}, {1, 1, 1}, 10.0f - std::sqrt(0.5f), false},
        {"turned 90, long on local x", {0, 90, 0}, {4, 1, 1}, 8.0f, false},
        {"turned 90, wide on local z", {0, 90, 0}, {1, 1, 4}, 9.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& box = Box("Box", {0, 0, 10}, {1, 1, 1});
        box.transform().SetEulerAngles(c.eulerDegrees);
        box.transform().SetLocalScale(c.scale);
        Frame();
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_EQ(Physics::Raycast({1.2f, 0, 0}, {0, 0, 1}, 100, hit), c.hitsAtSide);
        engine::Destroy(&box.gameObject());
        Frame();
    }
}

TEST_F(RaycastTest, SeesCollidersMovedSinceTheLastFrame) {
    auto& wall = Box("Wall", {0, 0, 5}, {2, 2, 1});
    Frame();
    wall.transform().SetPosition({0, 0, 20});
    // Brings the move into the physics world without running a frame, so the cast sees the wall at
    // 20 at once.
    Physics::SyncTransforms();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_NEAR(hit.distance, 19.5f, 1e-3f);
    // Moved between frames, as a scenario step moves things: the next frame's casts see it.
    wall.transform().SetPosition({0, 0, 30});
    Frame();
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_NEAR(hit.distance, 29.5f, 1e-3f);
    // Follows a moved parent.
    auto& parent = scene.CreateObject("Parent");
    // The parent is still at the origin here, so attaching leaves the wall at z = 30. Moving the
    // parent by -10 then puts it at 20, with its face at 19.5.
    wall.gameObject().SetParent(&parent);
    parent.transform().SetPosition({0, 0, -10});
    Frame();
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_NEAR(hit.distance, 19.5f, 1e-3f);
}

TEST_F(RaycastTest, LinecastStopsAtTheFirstColliderBetweenThePoints) {
    Box("Wall", {0, 0, 5}, {4, 4, 1});
    Box("Behind", {0, 0, 9}, {4, 4, 1});
    Frame();
    struct Case {
        const char* name;
        glm::vec3 from, to;
        const char* hitName;  // null: no hit
        float distance;
    };
    // Distances are measured from the start of the line: from z = 12 the far face of Behind at 9.5
    // is 2.5 away, and from inside the wall at 5 its near face at 8.5 is 3.5 away.
    const Case cases[] = {
        {"through the wall", {0, 0, 0}, {0, 0, 12}, "Wall", 4.5f},
        {"ends before the wall", {0, 0, 0}, {0, 0, 4.4f}, nullptr, 0},
        {"from the other side", {0, 0, 12}, {0, 0, 0}, "Behind", 2.5f},
        {"starts inside the wall", {0, 0, 5}, {0, 0, 12}, "Behind", 3.5f},
        {"zero length", {0, 0, 0}, {0, 0, 0}, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        bool hitSomething = Physics::Linecast(c.from, c.to, hit);
        ASSERT_EQ(hitSomething, c.hitName != nullptr);
        // After an expected miss there is no collider to ask for a name.
        if (!c.hitName) continue;
        EXPECT_EQ(hit.gameObject().name, c.hitName);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    }
}

TEST_F(RaycastTest, DebugLinesLastOneFrame) {
    // No frame runs before the check, so the line is still held. The Frame below then clears it.
    Physics::DrawLine({0, 0, 0}, {0, 0, 5}, {0, 1, 0, 1});
    ASSERT_EQ(world().debugLines().size(), 1u);
    EXPECT_EQ(world().debugLines()[0].to, glm::vec3(0, 0, 5));
    EXPECT_EQ(world().debugLines()[0].colour, glm::vec4(0, 1, 0, 1));
    Frame();
    EXPECT_TRUE(world().debugLines().empty());
}

// A plain TEST without the fixture, so this test starts no engine. The cast must report a miss,
// and DrawLine passes simply by returning.
TEST(RaycastWithoutEngine, MissesAndDropsLines) {
    engine::RaycastHit hit;
    EXPECT_FALSE(engine::Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10, hit));
    engine::Physics::DrawLine({0, 0, 0}, {1, 0, 0}, {1, 0, 0, 1});
}

}  // namespace
}  // namespace physics_test
