// The character controller walks on the ground, slides along walls and is a solid for rays.
#include "PhysicsFixture.h"

namespace physics_test {
namespace {

class CharacterControllerTest : public PhysicsFixture {
protected:
    engine::CharacterController& Character(glm::vec3 position) {
        auto& object = scene.CreateObject("Player");
        object.transform().SetPosition(position);
        return object.AddComponent<engine::CharacterController>();  // radius 0.5, height 2
    }
    // SimpleMove once per frame, as a behaviour's Update would.
    void Walk(engine::CharacterController& character, glm::vec3 velocity, int frames) {
        for (int i = 0; i < frames; ++i) {
            Frame();
            character.SimpleMove(velocity);
        }
    }
};

TEST_F(CharacterControllerTest, FallsOntoTheGroundAndStaysOnItWhileWalking) {
    Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    auto& character = Character({0, 3, 0});
    Walk(character, {0, 0, 0}, 60);
    EXPECT_TRUE(character.isGrounded());
    EXPECT_NEAR(character.transform().position().y, 1.0f, 0.05f);

    Walk(character, {0, 5, 2}, 50);  // 2 units/s for a second; the upward part is ignored
    glm::vec3 p = character.transform().position();
    EXPECT_NEAR(p.z, 2.0f, 0.05f);
    EXPECT_NEAR(p.y, 1.0f, 0.05f);
    EXPECT_TRUE(character.isGrounded());
}

TEST_F(CharacterControllerTest, SlidesAlongAWallItWalksInto) {
    Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    Box("Wall", {0, 1, 3}, {20, 2, 1});  // face at z = 2.5
    auto& character = Character({0, 1, 0});
    // Diagonally into the wall: stopped in z, still moving in x.
    Walk(character, {2, 0, 2}, 100);
    glm::vec3 p = character.transform().position();
    EXPECT_NEAR(p.z, 2.0f, 0.05f);  // the capsule's radius off the wall's face
    EXPECT_GT(p.x, 2.5f);
    EXPECT_NEAR(p.y, 1.0f, 0.05f);
}

TEST_F(CharacterControllerTest, RaysHitItAndTriggersSeeIt) {
    Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    auto& character = Character({0, 1, 0});
    auto& exit = Box("Exit", {0, 1, 4}, {2, 2, 2}, true);
    struct Counter : engine::Behaviour {
        int entered = 0;
        void OnTriggerEnter(engine::Collider&) override { ++entered; }
    };
    auto& counter = exit.gameObject().AddComponent<Counter>();
    Walk(character, {0, 0, 3}, 50);  // to z = 3, into the exit volume

    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({0, 1, 10}, {0, 0, -1}, 20, hit));
    EXPECT_EQ(hit.collider, &character);
    EXPECT_NEAR(hit.point.z, character.transform().position().z + 0.5f, 1e-3f);
    EXPECT_EQ(counter.entered, 1);
}

}  // namespace
}  // namespace physics_test
