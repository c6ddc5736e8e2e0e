// Agents walking the mesh: paths round walls, remaining distance, halt and resume, enable,
// frozen time, off-mesh goals, avoidance, and the fields scenarios read.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "tests/engine/nav/NavFixture.h"

namespace {

using NavMeshAgentTest = NavFixture;

// Lets agents walk a mesh built from a few boxes and checks where they end up, what they report on
// the way and how many of them the crowd holds. The usual order is to add boxes and agents, build
// the mesh, set a goal and run frames until hasPath turns false, which is how arrival shows.
// RunUntil gives false when its time runs out, so tests that need the arrival assert on it.
// Distances are taken flat, in x and z, because the mesh decides the height.
TEST_F(NavMeshAgentTest, WalksRoundTheWallAndArrives) {
    AddGround();
    AddWall();
    auto& agent = AddAgent("Guard", {-5, 0, 0});
    Build();

    agent.SetDestination({5, 0, 0});
    // Known at once, before the agent step: a tap reads it in the same frame.
    const float first = agent.remainingDistance();
    // The straight line is 10 long but crosses the wall; round an end at z = ±6 it is about 15.6.
    // More than 10 therefore means the path goes round.
    EXPECT_GT(first, 10.0f);
    EXPECT_TRUE(agent.hasPath());

    float last = first;
    bool shrank = true;
    const bool arrived = RunUntil(
        [&] {
            const glm::vec3 p = agent.transform().position();
            // The footprint of the wall, 1 wide and 12 long about the origin.
            EXPECT_FALSE(std::abs(p.x) < 0.5f && std::abs(p.z) < 6.0f) << "inside the wall at " << p.x << "," << p.z;
            const float d = agent.remainingDistance();
            // Turns false for good once the distance grows by more than 0.05 in a frame, so one
            // check at the end covers the whole walk.
            shrank = shrank && d <= last + 0.05f;
            last = d;
            return !agent.hasPath();
        },
        15);
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(shrank) << "remaining distance grew on the way";
    EXPECT_EQ(agent.remainingDistance(), 0.0f);
    EXPECT_LT(Flat(agent.transform().position(), {5, 0, 0}), 0.1f);
    EXPECT_NEAR(agent.transform().position().y, 0.0f, 0.1f);
    // Repeating the goal after arriving, as guards do every frame, keeps it arrived.
    agent.SetDestination({5, 0, 0});
    engine.RunFrame(kFrame);
    EXPECT_EQ(agent.remainingDistance(), 0.0f);
}

TEST_F(NavMeshAgentTest, StoppingDistanceEndsThePathEarly) {
    AddGround();
    auto& agent = AddAgent("Guard", {-5, 0, 0});
    agent.stoppingDistance = 2;
    Build();
    agent.SetDestination({5, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return !agent.hasPath(); }, 10));
    const float gap = Flat(agent.transform().position(), {5, 0, 0});
    // The lower bound shows that the agent really ended short of the goal, with some room for
    // where exactly it comes to rest.
    EXPECT_GT(gap, 1.5f);
    EXPECT_LE(gap, 2.05f);
}

TEST_F(NavMeshAgentTest, HaltKeepsThePathAndResumeFinishesIt) {
    AddGround();
    AddWall();
    auto& agent = AddAgent("Player", {-5, 0, 0});
    Build();
    agent.SetDestination({5, 0, 0});
    // Half a second is far too short for the walk, so the halt comes in the middle of the path.
    Run(0.5f);

    agent.SetIsStopped(true);
    const glm::vec3 halted = agent.transform().position();
    const float remaining = agent.remainingDistance();
    Run(1);
    EXPECT_LT(Flat(agent.transform().position(), halted), 0.01f);
    EXPECT_TRUE(agent.hasPath());
    EXPECT_NEAR(agent.remainingDistance(), remaining, 0.2f);
    // Arrival reads as exactly 0, so a halted agent must stay above it or it would pass for one
    // that has arrived.
    EXPECT_GT(agent.remainingDistance(), 0.1f) << "a halted player still has a way to go";
    EXPECT_EQ(agent.velocity(), glm::vec3(0));

    agent.SetIsStopped(false);
    ASSERT_TRUE(RunUntil([&] { return !agent.hasPath(); }, 15));
    EXPECT_LT(Flat(agent.transform().position(), {5, 0, 0}), 0.1f);
}

TEST_F(NavMeshAgentTest, DisabledAgentIgnoresDestinationsAndRejoinsWhereItStands) {
    AddGround();
    auto& agent = AddAgent("Guard", {-5, 0, 0});
    Build();
    agent.SetDestination({5, 0, 0});
    Run(0.5f);
    agent.SetEnabled(false);
    const glm::vec3 frozen = agent.transform().position();
    // Disabling takes the agent out of the crowd at once, before another frame runs.
    EXPECT_EQ(nav.crowdSize(), 0);

    // This goal is dropped, not saved for later: once enabled again, the agent stands still until
    // it is given a new one.
    agent.SetDestination({-5, 0, 5});
    Run(1);
    EXPECT_EQ(agent.transform().position(), frozen);
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.remainingDistance(), 0.0f);

    agent.SetEnabled(true);
    EXPECT_EQ(nav.crowdSize(), 1);
    Run(0.5f);
    EXPECT_LT(Flat(agent.transform().position(), frozen), 0.01f) << "no goal survives the disable";
    agent.SetDestination({-5, 0, 5});
    ASSERT_TRUE(RunUntil([&] { return !agent.hasPath(); }, 10));
    EXPECT_LT(Flat(agent.transform().position(), {-5, 0, 5}), 0.1f);
}

TEST_F(NavMeshAgentTest, TimeScaleZeroFreezesAgents) {
    AddGround();
    auto& agent = AddAgent("Guard", {-5, 0, 0});
    Build();
    agent.SetDestination({5, 0, 0});
    Run(0.5f);
    const glm::vec3 at = agent.transform().position();
    const glm::quat facing = agent.transform().rotation();
    const float remaining = agent.remainingDistance();

    // Frames keep running at scale 0, and the position and rotation must match exactly, without
    // even a small drift.
    engine::Time::SetTimeScale(0);
    Run(1);
    EXPECT_EQ(agent.transform().position(), at);
    EXPECT_EQ(agent.transform().rotation(), facing);
    EXPECT_FLOAT_EQ(agent.remainingDistance(), remaining);
    EXPECT_TRUE(agent.hasPath());

    // The scale has to go back up, or the walk below would never finish.
    engine::Time::SetTimeScale(1);
    ASSERT_TRUE(RunUntil([&] { return !agent.hasPath(); }, 10));
    EXPECT_LT(Flat(agent.transform().position(), {5, 0, 0}), 0.1f);
}

TEST_F(NavMeshAgentTest, GoalOffTheMeshLeadsToTheNearestReachablePoint) {
    struct Case {
        const char* name;
        glm::vec3 goal;
        glm::vec3 end;  // where the agent should come to rest
    };
    // The ends follow from the agent's radius of 0.4. The floor stops at x = 10, giving 9.6; the
    // wall's near face is at -0.5, giving -0.9; the pen's south wall begins at z = 4, giving 3.6.
    const Case cases[] = {
        {"beyond the floor's edge", {30, 0, 0}, {9.6f, 0, 0}},
        {"far below the floor", {5, -20, 3}, {5, 0, 3}},
        {"inside the wall", {-0.2f, 1, 0}, {-0.9f, 0, 0}},
        {"walled off", {8, 0, 8}, {8, 0, 3.6f}},
    };
    AddGround();
    AddWall();
    // A pen in the +x +z corner shuts "walled off" away; its south side is the nearer.
    AddBox("PenW", "obstacle", {2.5f, 1, 7.25f}, {1, 2, 5.5f});
    // Covers x from 2 to 10.5 and z from 4 to 5, so it meets the west wall and runs past the
    // floor's edge, leaving no gap. From (8, 8), the reachable floor is 4.4 away to the south but
    // 6.4 to the west.
    AddBox("PenS", "obstacle", {6.25f, 1, 4.5f}, {8.5f, 2, 1});
    auto& agent = AddAgent("Guard", {-5, 0, 0});
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to the start, so that no case depends on where the one before it ended.
        ASSERT_TRUE(agent.Warp({-5, 0, 0}));
        agent.SetDestination(c.goal);
        ASSERT_TRUE(RunUntil([&] { return !agent.hasPath(); }, 20));
        EXPECT_LT(Flat(agent.transform().position(), c.end), 0.3f)
            << "at " << agent.transform().position().x << "," << agent.transform().position().z;
        EXPECT_EQ(agent.remainingDistance(), 0.0f);
    }
}

TEST_F(NavMeshAgentTest, TwoAgentsPassWithoutTouching) {
    AddGround();
    auto& a = AddAgent("A", {-5, 0, 0});
    auto& b = AddAgent("B", {5, 0, 0});
    Build();
    // Both walk the line z = 0 towards each other, so they would meet head-on if neither gave way.
    a.SetDestination({5, 0, 0});
    b.SetDestination({-5, 0, 0});
    // Larger than any distance on the 20 × 20 floor, whose diagonal is about 28, so the first
    // frame replaces it.
    float closest = 100;
    RunUntil(
        [&] {
            closest = std::min(closest, Flat(a.transform().position(), b.transform().position()));
            return !a.hasPath() && !b.hasPath();
        },
        20);
    // The radii add up to 0.8; the bound leaves 0.1 of slack.
    EXPECT_GT(closest, 0.7f) << "radii 0.4 each";
    // RunUntil's result is not used above, so these two checks are what catches a walk that ran
    // out of time.
    EXPECT_LT(Flat(a.transform().position(), {5, 0, 0}), 0.3f);
    EXPECT_LT(Flat(b.transform().position(), {-5, 0, 0}), 0.3f);
}

TEST_F(NavMeshAgentTest, TurnsTowardsItsWayAtAngularSpeed) {
    AddGround();
    auto& agent = AddAgent("Guard", {0, 0, -5});
    agent.angularSpeed = 90;
    Build();
    agent.SetDestination({8, 0, -5});  // straight along +x, a right turn from facing +z
    Run(0.5f);
    const glm::vec3 forward = agent.transform().forward();
    // Half a second at 90°/s: about 45° round, no more.
    const float yaw = glm::degrees(std::atan2(forward.x, forward.z));
    // Yaw counts from +z towards +x, so a right turn is positive. The lower bound leaves room for
    // a slow start.
    EXPECT_GT(yaw, 30.0f);
    EXPECT_LE(yaw, 46.0f);
    // Two seconds in all, enough for 180° at this speed where 90° are needed.
    Run(1.5f);
    EXPECT_GT(agent.transform().forward().x, 0.95f);
    EXPECT_NEAR(agent.transform().forward().y, 0.0f, 1e-4f);
}

TEST_F(NavMeshAgentTest, AgentsLandOnTheMesh) {
    AddGround();
    AddWall();
    auto& high = AddAgent("High", {-4, 3, 2});
    auto& inWall = AddAgent("InWall", {0.1f, 0, 0});
    Build();
    // No frame has run yet: Build itself puts the agents on the mesh, here down from a height of
    // 3.
    EXPECT_NEAR(high.transform().position().y, 0.0f, 0.1f);
    // Half the wall's thickness plus the radius is 0.9, so the agent must have been pushed clear
    // of the wall on one side or the other.
    EXPECT_GT(std::abs(inWall.transform().position().x), 0.8f);

    ASSERT_TRUE(high.Warp({3, 0, 3}));
    EXPECT_LT(Flat(high.transform().position(), {3, 0, 3}), 0.01f);
    EXPECT_FALSE(high.hasPath());
    Run(0.2f);
    EXPECT_LT(Flat(high.transform().position(), {3, 0, 3}), 0.05f);
}

TEST_F(NavMeshAgentTest, AgentFarFromTheMeshWarnsOnceUntilItJoins) {
    AddGround();
    AddAgent("Walker", {-5, 0, 0});
    auto& stray = AddAgent("Stray", {500, 0, 500});
    // Before Build, so that a warning given during the build is counted as well.
    engine::Log::Reset();
    Build();
    Run(0.5f);
    // It tries to join every frame; the log hears it once.
    const std::string line = "NavMeshAgent on \"Stray\" is far from the navigation mesh";
    EXPECT_EQ(engine::Log::Count(line), 1);
    // Only Walker is in the crowd; the stray stays out for as long as it is too far away.
    EXPECT_EQ(nav.crowdSize(), 1);

    // Brought onto the floor it joins; sent away again it is told once more.
    stray.transform().SetPosition({5, 0, 5});
    Run(0.1f);
    EXPECT_EQ(nav.crowdSize(), 2);
    stray.transform().SetPosition({500, 0, 500});
    Run(0.5f);
    // Joining in between is what allows the second warning. Being moved far off also takes the
    // agent out of the crowd again.
    EXPECT_EQ(engine::Log::Count(line), 2);
    EXPECT_EQ(nav.crowdSize(), 1);
}

TEST_F(NavMeshAgentTest, AgentAddedLaterJoinsAndCrowdGrows) {
    AddGround(40);
    Build();
    std::vector<engine::NavMeshAgent*> agents;
    agents.reserve(150);
    for (int i = 0; i < 150; ++i) {
        // Fills 15 columns and 10 rows, 2 apart: x runs from -15 to 13 and z from -15 to 3, well
        // inside the edges at ±20.
        const int column = i % 15, row = i / 15;
        agents.push_back(
            &AddAgent("Walker", {-15.0f + static_cast<float>(column) * 2, 0, -15.0f + static_cast<float>(row) * 2}));
    }
    // Agents added after the build join at once, without a frame in between.
    EXPECT_EQ(nav.crowdSize(), 150);
    EXPECT_GE(nav.crowdCapacity(), 150);
    agents.back()->SetDestination({18, 0, 18});
    const glm::vec3 start = agents.back()->transform().position();
    Run(1);
    EXPECT_GT(Flat(agents.back()->transform().position(), start), 1.0f);
}

TEST_F(NavMeshAgentTest, ScenariosReadAndSetRegisteredFields) {
    AddGround();
    auto& agent = AddAgent("Guard", {-5, 0, 0});
    Build();
    const engine::TypeInfo& type = *engine::Registry::Get().Find("NavMeshAgent");
    // Setting a field takes a resolver for object references. The fields set here hold none, so
    // one that finds nothing will do.
    struct NoRefs : engine::RefResolver {
        engine::GameObject* FindObject(std::string_view) override { return nullptr; }
    } none;
    for (const char* field : {"speed", "angularSpeed", "acceleration", "stoppingDistance", "radius", "height",
                              "updateRotation", "isStopped", "remainingDistance", "velocity", "destination"}) {
        EXPECT_NE(type.FindField(field), nullptr) << field;
    }
    type.FindField("destination")->set(agent, engine::Json::array({5, 0, 0}), none);
    // Setting the field acts like SetDestination: the distance, 10 in a straight line, is there
    // without a frame.
    EXPECT_GT(type.FindField("remainingDistance")->get(agent).get<float>(), 9.0f);
    type.FindField("remainingDistance")->set(agent, 0.0, none);  // ignored
    EXPECT_GT(agent.remainingDistance(), 9.0f);

    Run(0.3f);
    // Element 0 is x, the direction of the goal.
    EXPECT_GT(type.FindField("velocity")->get(agent)[0].get<float>(), 0.5f);
    type.FindField("isStopped")->set(agent, true, none);
    EXPECT_TRUE(agent.isStopped());
    const glm::vec3 halted = agent.transform().position();
    Run(0.5f);
    EXPECT_LT(Flat(agent.transform().position(), halted), 0.01f);
}

TEST_F(NavMeshAgentTest, SceneEndFreesTheCrowd) {
    AddGround();
    // The goal is given before there is a mesh to plan on.
    AddAgent("Guard", {-5, 0, 0}).SetDestination({5, 0, 0});
    Build();
    EXPECT_EQ(nav.crowdSize(), 1);
    engine.StartEmptyScene("Next");
    EXPECT_TRUE(nav.navMesh().empty());
    EXPECT_EQ(nav.crowdSize(), 0);
    // Steps the new scene without mesh or agents; a crowd that still held the old scene's agent
    // would be using a destroyed object here.
    engine.RunFrame(kFrame);
}

}  // namespace
