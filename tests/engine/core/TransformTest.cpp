// Transforms: directions after Euler turns, LookAt, Translate and Rotate in self and world
// space, RotateAround, and world/local poses through parents.
#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace coretest {
namespace {

// Checks poses on a bare scene with no engine and no frames, so each getter has to be right
// straight after a setter or a change of parent. Every test of the fixture makes its objects
// through Make, moves them and compares positions and direction vectors with values worked out by
// hand. The tables rest on one convention: forward is +z, right is +x, up is +y, and angles are in
// degrees. Tests with parents build on the poses set earlier in the same test, so the order of
// their lines matters.
constexpr float kTolerance = 1e-4f;

// Each argument is evaluated once, into a local copy. The do/while makes the whole macro one
// statement, so it can follow an if without braces. Vectors passed in must be written as
// glm::vec3(...), because the commas of a bare brace list would split it into several macro
// arguments.
#define EXPECT_VEC3_NEAR(got, wanted)                \
    do {                                             \
        glm::vec3 g_ = (got), w_ = (wanted);         \
        EXPECT_NEAR(g_.x, w_.x, kTolerance) << #got; \
        EXPECT_NEAR(g_.y, w_.y, kTolerance) << #got; \
        EXPECT_NEAR(g_.z, w_.z, kTolerance) << #got; \
    } while (0)

// Same turn (q and -q are one rotation).
void ExpectSameRotation(glm::quat got, glm::quat wanted) {
    // The dot product of two unit quaternions is the cosine of half the angle between them, so
    // this tolerance admits a difference of about 1.6 degrees.
    EXPECT_NEAR(std::abs(glm::dot(got, wanted)), 1.0f, kTolerance);
}

class TransformTest : public testing::Test {
protected:
    engine::Scene scene{"Transforms", 0};
    // The object belongs to the scene, and the returned reference is good only as long as it.
    // Without a parent the object is a root.
    engine::Transform& Make(const char* name, engine::GameObject* parent = nullptr) {
        return scene.CreateObject(name, parent).transform();
    }
};

// Follow a vector to check a row. For {90, 90, 90}, up starts as +y, the roll takes it to -x, the
// pitch leaves it there, and the yaw takes it to +z.
TEST_F(TransformTest, EulerTurnsGiveTheirDirections) {
    struct Case {
        const char* name;
        glm::vec3 euler;
        glm::vec3 forward, right, up;
    } cases[] = {
        {"none", {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"yaw right", {0, 90, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {"yaw left", {0, -90, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {"pitch down", {90, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {"pitch 30 down", {30, 0, 0}, {0, -0.5f, 0.8660254f}, {1, 0, 0}, {0, 0.8660254f, 0.5f}},
        {"roll", {0, 0, 90}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
        // Roll first, then pitch, then yaw: the pitch is about the body's own right axis.
        {"pitch then yaw", {90, 90, 0}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}},
        {"roll, pitch, yaw", {90, 90, 90}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& t = Make(c.name);
        t.SetEulerAngles(c.euler);
        EXPECT_VEC3_NEAR(t.forward(), c.forward);
        EXPECT_VEC3_NEAR(t.right(), c.right);
        EXPECT_VEC3_NEAR(t.up(), c.up);
        // Reading the angles back gives the same turn.
        ExpectSameRotation(engine::Transform::EulerToQuat(t.eulerAngles()), t.rotation());
    }
    // Angles can be compared directly only away from a pitch of 90. There yaw and roll turn about
    // the same line, so different angles give one rotation: {90, 90, 90} ends up facing just like
    // {90, 0, 0}. That is why the table compares rotations instead.
    auto& t = Make("angles");
    t.SetEulerAngles({20, -30, 10});
    EXPECT_VEC3_NEAR(t.eulerAngles(), glm::vec3(20, 330, 10));  // read back in 0..360
}

TEST_F(TransformTest, LookAtTurnsForwardTowardsThePoint) {
    struct Case {
        const char* name;
        glm::vec3 from, at, worldUp, up;
    } cases[] = {
        {"ahead on the right", {0, 0, 0}, {5, 0, 0}, {0, 1, 0}, {0, 1, 0}},
        {"down a slope", {0, 4, 0}, {0, 0, 4}, {0, 1, 0}, {0, 0.7071068f, 0.7071068f}},
        {"behind, from afar", {10, 2, 10}, {10, 2, -5}, {0, 1, 0}, {0, 1, 0}},
        {"with a sideways up", {0, 0, 0}, {0, 0, 3}, {1, 0, 0}, {1, 0, 0}},
        {"straight down", {0, 5, 0}, {0, 0, 0}, {0, 1, 0}, {}},  // any up will do
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& t = Make(c.name);
        t.SetPosition(c.from);
        t.LookAt(c.at, c.worldUp);
        EXPECT_VEC3_NEAR(t.forward(), glm::normalize(c.at - c.from));
        // An empty wanted up marks the straight-down case, where worldUp is parallel to forward
        // and picks no direction.
        if (glm::length(c.up) > 0) EXPECT_VEC3_NEAR(t.up(), c.up);
        // These two hold for the straight-down case too. A cross product of parallel vectors is
        // zero, and normalizing it would give NaN, which fails both checks.
        EXPECT_NEAR(glm::dot(t.up(), t.forward()), 0, kTolerance);
        EXPECT_NEAR(glm::length(t.right()), 1, kTolerance);
    }
}

TEST_F(TransformTest, TranslateAndRotateInSelfAndWorldSpace) {
    auto& t = Make("Mover");
    t.SetEulerAngles({0, 90, 0});
    t.Translate({0, 0, 2});  // self: along its forward, +x
    EXPECT_VEC3_NEAR(t.position(), glm::vec3(2, 0, 0));
    // World space ignores the facing, so this adds 2 to z although forward is +x.
    t.Translate({0, 0, 2}, engine::Space::World);
    EXPECT_VEC3_NEAR(t.position(), glm::vec3(2, 0, 2));

    // Pitching about its own right axis (now -z) tips its nose down; about the world x axis it
    // rolls it instead.
    auto& self = Make("Self");
    self.SetEulerAngles({0, 90, 0});
    self.Rotate(glm::vec3(90, 0, 0), engine::Space::Self);
    EXPECT_VEC3_NEAR(self.forward(), glm::vec3(0, -1, 0));
    auto& world = Make("World");
    world.SetEulerAngles({0, 90, 0});
    // Forward already lies along the world x axis, so it stays put, and only up swings from +y to
    // +z.
    world.Rotate(glm::vec3(90, 0, 0), engine::Space::World);
    EXPECT_VEC3_NEAR(world.forward(), glm::vec3(1, 0, 0));
    EXPECT_VEC3_NEAR(world.up(), glm::vec3(0, 0, 1));

    auto& axis = Make("Axis");
    // The overload with an axis and an angle has to agree with the Euler one: a yaw and then a
    // pitch about its own right axis end nose down, as for Self above.
    axis.Rotate({0, 1, 0}, 90, engine::Space::World);
    axis.Rotate({1, 0, 0}, 90, engine::Space::Self);
    EXPECT_VEC3_NEAR(axis.forward(), glm::vec3(0, -1, 0));
}

// The pivot is off the origin, so its offset has to be taken out and put back. (3,1,0) is (2,1,0)
// from the pivot, a quarter turn about y makes that (0,1,-2), and adding the pivot gives (1,1,-2).
// The further 270 degrees complete a full circle, back to the starting pose.
TEST_F(TransformTest, RotateAroundMovesAndTurns) {
    auto& t = Make("Orbiter");
    t.SetPosition({3, 1, 0});
    t.RotateAround({1, 0, 0}, {0, 1, 0}, 90);
    EXPECT_VEC3_NEAR(t.position(), glm::vec3(1, 1, -2));
    EXPECT_VEC3_NEAR(t.forward(), glm::vec3(1, 0, 0));
    t.RotateAround({1, 0, 0}, {0, 1, 0}, 270);
    EXPECT_VEC3_NEAR(t.position(), glm::vec3(3, 1, 0));
    EXPECT_VEC3_NEAR(t.forward(), glm::vec3(0, 0, 1));
}

TEST_F(TransformTest, ChildPosesGoThroughTheirParents) {
    auto& root = Make("Root");
    root.SetPosition({10, 0, 0});
    root.SetEulerAngles({0, 90, 0});
    root.SetLocalScale({2, 1, 3});
    auto& child = Make("Child", &root.gameObject());
    child.SetLocalPosition({1, 2, 1});
    child.SetLocalEulerAngles({0, 90, 0});

    // Scale, then turn, then move: (1,2,1) → (2,2,3) → (3,2,-2) → (13,2,-2).
    EXPECT_VEC3_NEAR(child.position(), glm::vec3(13, 2, -2));
    // The two yaws of 90 add up to a half turn.
    EXPECT_VEC3_NEAR(child.forward(), glm::vec3(0, 0, -1));
    // Scales multiply component by component along the chain. The child's own yaw does not swap
    // the root's 2 and 3.
    EXPECT_VEC3_NEAR(child.lossyScale(), glm::vec3(2, 1, 3));

    for (glm::vec3 p : {glm::vec3(0), glm::vec3(1, -2, 3), glm::vec3(-4, 0.5f, 7)}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y << "," << p.z);
        // The root's uneven scale and both turns have to be undone in reverse order, and checking
        // both directions catches an inverse that works only one way. The zero point tests the
        // offsets alone.
        EXPECT_VEC3_NEAR(child.InverseTransformPoint(child.TransformPoint(p)), p);
        EXPECT_VEC3_NEAR(child.TransformPoint(child.InverseTransformPoint(p)), p);
    }
    EXPECT_VEC3_NEAR(root.TransformPoint({1, 2, 1}), child.position());
    EXPECT_VEC3_NEAR(root.InverseTransformPoint(child.position()), child.localPosition());

    // Setting the world pose writes the local one through the parent.
    child.SetPosition({10, 0, 6});
    // (10,0,6) less the root's position is (0,0,6), turning back by the yaw gives (-6,0,0), and
    // dividing by the scale of 2 gives -3.
    EXPECT_VEC3_NEAR(child.localPosition(), glm::vec3(-3, 0, 0));
    // The first component is w, so this is the rotation that turns nothing. The child's local
    // rotation now has to cancel the root's yaw.
    child.SetRotation(glm::quat(1, 0, 0, 0));
    EXPECT_VEC3_NEAR(child.forward(), glm::vec3(0, 0, 1));
    // Directions are only turned. The root's position and scale must not leak in, so the length
    // stays 1.
    EXPECT_VEC3_NEAR(child.TransformDirection({0, 0, 1}), glm::vec3(0, 0, 1));
    EXPECT_VEC3_NEAR(child.InverseTransformDirection(root.forward()), glm::vec3(1, 0, 0));
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseUnlessAskedNotTo) {
    auto& holder = Make("Holder");
    holder.SetPosition({5, 0, 5});
    holder.SetEulerAngles({0, 90, 0});
    // An even scale matters here: with an uneven one, a child turned by 45 degrees against its
    // parent would be skewed, and no position, rotation and scale could keep its world shape.
    holder.SetLocalScale({2, 2, 2});

    auto& kept = Make("Kept");
    kept.SetPosition({1, 2, 3});
    kept.SetEulerAngles({0, 45, 0});
    glm::vec3 forward = kept.forward();
    kept.gameObject().SetParent(&holder.gameObject());
    EXPECT_VEC3_NEAR(kept.position(), glm::vec3(1, 2, 3));
    EXPECT_VEC3_NEAR(kept.forward(), forward);
    // The local scale has to become 0.5 to cancel the holder's 2.
    EXPECT_VEC3_NEAR(kept.lossyScale(), glm::vec3(1, 1, 1));
    EXPECT_EQ(kept.parent(), &holder);

    // Moving the parent carries the child along.
    holder.Translate({0, 1, 0}, engine::Space::World);
    EXPECT_VEC3_NEAR(kept.position(), glm::vec3(1, 3, 3));

    // Back to the root, still where it was.
    kept.gameObject().SetParent(nullptr);
    EXPECT_VEC3_NEAR(kept.position(), glm::vec3(1, 3, 3));
    EXPECT_VEC3_NEAR(kept.forward(), forward);
    EXPECT_VEC3_NEAR(kept.localScale(), glm::vec3(1, 1, 1));

    // Keeping the local pose instead moves it with the new parent.
    auto& local = Make("Local");
    local.SetLocalPosition({1, 0, 0});
    // The false keeps the local pose. (1,0,0) is scaled to (2,0,0), turned to (0,0,-2) and added
    // to the holder's (5,1,5), which gives (5,1,3).
    local.gameObject().SetParent(&holder.gameObject(), false);
    EXPECT_VEC3_NEAR(local.localPosition(), glm::vec3(1, 0, 0));
    EXPECT_VEC3_NEAR(local.position(), glm::vec3(5, 1, 3));
}

// Direction and length are blended apart. Halfway from length 2 to length 4 is 3, pointing 45
// degrees between the two, so x and z are both 3 * h. A straight blend of the points would give
// (1,0,2).
TEST(TransformSlerpTest, TurnsTheDirectionAndBlendsTheLength) {
    struct Case {
        const char* name;
        glm::vec3 from, to;
        float t;
        glm::vec3 wanted;
    };
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {"a quarter turn halfway", {2, 0, 0}, {0, 0, 4}, 0.5f, {3 * h, 0, 3 * h}},
        {"same direction: the length alone", {0, 1, 0}, {0, 3, 0}, 0.25f, {0, 1.5f, 0}},
        {"fraction above 1 stops at the target", {1, 0, 0}, {0, 2, 0}, 1.7f, {0, 2, 0}},
        {"fraction below 0 stays put", {1, 0, 0}, {0, 2, 0}, -0.3f, {1, 0, 0}},
        {"from the origin: a straight line", {0, 0, 0}, {4, 0, 0}, 0.5f, {2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_VEC3_NEAR(engine::Transform::Slerp(c.from, c.to, c.t), c.wanted);
    }
    // Opposite points still turn by half the angle, keeping their length.
    const glm::vec3 half = engine::Transform::Slerp({0, 0, 2}, {0, 0, -2}, 0.5f);
    EXPECT_NEAR(glm::length(half), 2.0f, kTolerance);
    EXPECT_NEAR(half.z, 0.0f, kTolerance);
}

}  // namespace
}  // namespace coretest
