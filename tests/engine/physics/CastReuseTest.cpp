// Short casts from one point share the targets gathered round it, and trigger pairs keep their
// last answer while neither side moves: both must still see every change in between.
#include <string>
#include <vector>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::Physics;
using engine::RaycastHit;

class CastReuseTest : public PhysicsFixture {
protected:
    // The distance to the first hit straight along +z from the origin, or -1.
    float Ahead(float reach = 8) {
        RaycastHit hit;
        return Physics::Raycast({0, 0, 0}, {0, 0, 1}, reach, hit) ? hit.distance : -1.0f;
    }
};

TEST_F(CastReuseTest, CastsFromOnePointSeeChangesBetweenThem) {
    auto& wall = Box("Wall", {0, 0, 5}, {2, 2, 1});
    Box("Side", {4, 0, 0}, {1, 2, 2});
    Frame();
    RaycastHit hit;
    // A cast to the side first gathers the targets round the origin.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 8, hit));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
    EXPECT_NEAR(Ahead(), 4.5f, 1e-3f);

    struct Step {
        const char* what;
        glm::vec3 position;
        float expected;
    };
    const Step steps[] = {
        {"a nudge within its margin", {0, 0, 5.1f}, 4.6f},
        {"a move far out of reach", {0, 0, 50}, -1.0f},
        {"back into reach", {0, 0, 3}, 2.5f},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        wall.transform().SetPosition(step.position);
        Physics::SyncTransforms();
        EXPECT_NEAR(Ahead(), step.expected, 1e-3f);
    }

    // Created, disabled and turned into a trigger between casts from the same point.
    auto& post = Box("Post", {0, 0, 1.5f}, {1, 1, 1});
    Physics::SyncTransforms();
    EXPECT_NEAR(Ahead(), 1.0f, 1e-3f);
    post.SetEnabled(false);
    EXPECT_NEAR(Ahead(), 2.5f, 1e-3f);
    post.SetEnabled(true);
    post.isTrigger = true;
    Physics::SyncTransforms();
    EXPECT_NEAR(Ahead(), 2.5f, 1e-3f);
    // A long cast from the same point walks the whole tree.
    wall.transform().SetPosition({0, 0, 40});
    Physics::SyncTransforms();
    EXPECT_NEAR(Ahead(100), 39.5f, 1e-3f);
}

// Counts trigger enters on its object.
class EnterCount : public engine::Behaviour {
public:
    int enters = 0;

protected:
    void OnTriggerEnter(engine::Collider&) override { ++enters; }
};

TEST_F(CastReuseTest, TriggerPairAskedAgainOnceEitherSideMoves) {
    // Bounds overlap without touching, for several steps: the pair's answer is remembered.
    auto& post = Box("Post", {0, 0, 0}, {2, 2, 2}, true);
    auto& ball = Sphere("Ball", {1.6f, 1.6f, 1.6f}, 0.8f);
    auto& count = post.gameObject().AddComponent<EnterCount>();
    Frame(3);
    EXPECT_EQ(count.enters, 0);

    struct Move {
        const char* what;
        engine::Collider* moved;
        glm::vec3 position;
    };
    const Move moves[] = {
        {"the solid side", &ball, {1.6f, 0, 0}},
        {"the trigger side", &post, {3.2f, 1.6f, 1.6f}},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.what);
        ball.transform().SetPosition({1.6f, 1.6f, 1.6f});
        post.transform().SetPosition({0, 0, 0});
        Frame(2);
        count.enters = 0;
        move.moved->transform().SetPosition(move.position);
        Frame();
        EXPECT_EQ(count.enters, 1);
    }
}

}  // namespace
}  // namespace physics_test
