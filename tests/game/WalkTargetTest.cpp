// The mark where the thief walks to: there while she walks, on the point she heads for, and gone
// once she arrives.
#include "game/player/WalkTarget.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/view/MeshRenderer.h"
#include "fixtures/game/levels/BlindLevel.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The test gives the agent a goal 3 units along world z from where she stands, then compares the
// mark with the agent's own destination rather than with the path she takes.
TEST(WalkTargetTest, MarksWhereSheWalksUntilSheIsThere) {
    engine::Engine engine;
    ASSERT_TRUE(levels_test::StartBlind(engine, "Level1", kFrame));
    engine::GameObject* thief = engine.scene()->Find("Player");
    ASSERT_NE(thief, nullptr);
    auto* walkTarget = thief->GetComponent<WalkTarget>();
    ASSERT_NE(walkTarget, nullptr);
    engine::GameObject* mark = walkTarget->mark();
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(mark->GetComponent<engine::MeshRenderer>(), nullptr);
    EXPECT_FALSE(mark->activeInHierarchy()) << "standing, she heads nowhere";

    auto* agent = thief->GetComponent<engine::NavMeshAgent>();
    const glm::vec3 goal = thief->transform().position() + glm::vec3(0, 0, 3);
    agent->SetDestination(goal);
    // The mark is read only after three frames, so the agent and the mark have had updates in
    // which to react to the new destination.
    for (int i = 0; i < 3; ++i) engine.RunFrame(kFrame);
    EXPECT_TRUE(mark->activeInHierarchy());
    const glm::vec3 at = mark->transform().position();
    // The tight bound of 0.001 ties the mark to the agent's destination; the asked-for goal gets
    // 0.1, which leaves room for a destination slightly off it. Height is checked apart, against
    // the floor.
    EXPECT_NEAR(at.x, agent->destination().x, 1e-3f);
    EXPECT_NEAR(at.z, agent->destination().z, 1e-3f);
    EXPECT_NEAR(at.x, goal.x, 0.1f);
    EXPECT_NEAR(at.z, goal.z, 0.1f);
    EXPECT_LT(at.y, 0.2f) << "on the floor";

    // At most 180 frames, 3 s at this frame time; a mark that stays on ends the loop too and fails
    // the next check.
    for (int i = 0; i < 180 && mark->activeInHierarchy(); ++i) engine.RunFrame(kFrame);
    EXPECT_FALSE(mark->activeInHierarchy()) << "she is there";
    EXPECT_LT(glm::distance(thief->transform().position(), agent->destination()), 0.2f);
}

}  // namespace
