// GTrigger: the halt point stops the walking player with its path kept, starts the dialogue,
// and ResumePath lets the player walk on.
#include "game/player/GTrigger.h"

#include <gtest/gtest.h>

#include "fixtures/game/player/PlayerScene.h"

namespace {

using playertest::PlayerScene;

// Walks a player from the origin towards this goal, through a halt point at z 4 that lies on the
// straight way. The dialogue object starts inactive, so its becoming active is the sign that the
// trigger fired. The tests then read the agent's stop flag and path and the animator's flags, and
// send the player on by calling the resume operation by name.
constexpr glm::vec3 kGoal{0, 0, 12};

class GTriggerTest : public ::testing::Test {
protected:
    GTriggerTest() {
        level.AddGround();
        dialogue = &level.AddObject("Flowchart1");
        dialogue->SetActive(false);
        halt = &level.AddBox("HaltPoint", "Untagged", {0, 1, 4}, {4, 2, 1}, true);
        player = &level.AddPlayer({0, 0, 0});
        agent = player->GetComponent<engine::NavMeshAgent>();
        animator = player->GetComponent<engine::Animator>();
        auto& trigger = halt->AddComponent<GTrigger>();
        trigger.Flowchart1 = dialogue;
        trigger.Player = player;
        // Built once the ground stands, and before any test gives the agent a destination.
        level.BuildNavMesh();
        level.Frame();
    }

    // Walks towards the goal until the dialogue starts, at most seconds.
    bool WalkIntoHaltPoint(float seconds) {
        // Stops stepping in the first frame that finds the dialogue active. The dialogue must be
        // inactive beforehand, or this returns true after one frame wherever the player is.
        agent->SetDestination(kGoal);
        for (float t = 0; t < seconds; t += playertest::kFrame) {
            level.Frame();
            if (dialogue->activeSelf()) return true;
        }
        return false;
    }
    void ResumePath() { ASSERT_TRUE(engine::Registry::Get().CallOperation(*halt, "GTrigger.ResumePath", "")); }

    PlayerScene level;
    engine::GameObject* dialogue = nullptr;
    engine::GameObject* halt = nullptr;
    engine::GameObject* player = nullptr;
    engine::NavMeshAgent* agent = nullptr;
    engine::Animator* animator = nullptr;
};

TEST_F(GTriggerTest, HaltsThePlayerKeepingItsPathAndStartsTheDialogue) {
    ASSERT_TRUE(WalkIntoHaltPoint(5));
    EXPECT_TRUE(agent->isStopped());
    EXPECT_TRUE(animator->GetBool("CanStop"));
    const glm::vec3 halted = player->transform().position();
    level.Seconds(1);
    EXPECT_LT(glm::distance(player->transform().position(), halted), 0.05f);
    EXPECT_TRUE(agent->hasPath());
    // Halted near z 4 with the goal at z 12, about 8 units remain; a path cut short at the halt
    // point would leave almost none.
    EXPECT_GT(agent->remainingDistance(), 5);
}

TEST_F(GTriggerTest, ResumePathWalksOnToTheGoal) {
    ASSERT_TRUE(WalkIntoHaltPoint(5));
    ResumePath();
    EXPECT_FALSE(agent->isStopped());
    EXPECT_FALSE(animator->GetBool("CanStop"));
    EXPECT_TRUE(animator->GetBool("CanWalk"));
    level.Seconds(5);
    EXPECT_LT(glm::distance(player->transform().position(), kGoal), 0.3f);
}

TEST_F(GTriggerTest, EveryEntryHaltsAgain) {
    ASSERT_TRUE(WalkIntoHaltPoint(5));
    ResumePath();
    level.Seconds(5);
    // Left active, it would make the second walk succeed at once without any new entry.
    dialogue->SetActive(false);  // the dialogue ended
    ASSERT_TRUE(agent->Warp({0, 0, 0}));
    // Frames at the origin, away from the box, before the second walk begins.
    level.Frames(3);
    ASSERT_TRUE(WalkIntoHaltPoint(5)) << "no latch: the second entry starts the dialogue again";
    EXPECT_TRUE(agent->isStopped());
    EXPECT_TRUE(animator->GetBool("CanStop"));
}

TEST_F(GTriggerTest, OtherCollidersPassThrough) {
    // Starts clear of the halt point and is then moved into its centre, so it enters while the
    // scene is running.
    auto& crate = level.AddBox("Crate", "Untagged", {6, 1, 6}, {1, 1, 1}, false);
    level.Frame();
    crate.transform().SetPosition({0, 1, 4});
    level.Frames(4);
    EXPECT_FALSE(dialogue->activeSelf());
}

}  // namespace
