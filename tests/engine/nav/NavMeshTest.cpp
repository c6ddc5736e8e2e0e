// Building the navigation mesh from scene objects, and the queries over it.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "tests/engine/nav/NavFixture.h"

namespace {

// Stands in for the physics module's collider: the build reads only its registered fields.
class TestBoxCollider : public engine::Component {
public:
    glm::vec3 center{0};
    glm::vec3 size{1};
};

TIPTOE_REGISTER(TestBoxCollider) {
    registry.Type<TestBoxCollider>("BoxCollider")
        .Field("center", &TestBoxCollider::center)
        .Field("size", &TestBoxCollider::size);
}

using NavMeshTest = NavFixture;

TEST_F(NavMeshTest, PathGoesRoundTheWall) {
    AddGround();
    AddWall();
    Build();

    const auto corners = nav.FindPath({-5, 0, 0}, {5, 0, 0});
    // A straight path has two corners, so three means at least one bend. The check is an ASSERT
    // because front() and back() below need a path that isn't empty.
    ASSERT_GE(corners.size(), 3u);
    EXPECT_LT(Flat(corners.front(), {-5, 0, 0}), 0.05f);
    EXPECT_LT(Flat(corners.back(), {5, 0, 0}), 0.05f);
    // Every corner in between keeps clear of the wall's ends.
    for (size_t i = 1; i + 1 < corners.size(); ++i) {
        // The loop leaves out the first and last corners: they are the start and goal at z = 0,
        // level with the middle of the wall, and would fail this check.
        EXPECT_GT(std::abs(corners[i].z), 6.0f) << "corner " << i;
        EXPECT_NEAR(corners[i].y, 0.0f, 0.1f);
    }
    EXPECT_TRUE(nav.IsReachable({-5, 0, 0}, {5, 0, 0}));
}

TEST_F(NavMeshTest, FloorKeepsAnAgentRadiusFromWalls) {
    AddGround();
    AddWall();
    Build();
    glm::vec3 onMesh;
    // The query point lies inside the wall, so the answer has to be pushed out to the edge of the
    // floor, near 0.9. The test allows either side by comparing the absolute x.
    ASSERT_TRUE(nav.NearestPoint({0.2f, 0, 0}, onMesh));
    // Wall face at 0.5, agent radius 0.4, a cell of slack.
    EXPECT_GT(std::abs(onMesh.x), 0.5f + 0.4f - 0.1f);
    EXPECT_FALSE(nav.IsReachable({0, 0, 0}, {5, 0, 0})) << "the wall's inside is not floor";
}

TEST_F(NavMeshTest, SceneSettingsSetTheAgentRadius) {
    // The settings go in before Build so that the mesh is made with them. With the default radius
    // of 0.4 the edge would lie near x = 0.9 and fail the 1.3 limit below.
    scene.SetSettings({{"navmesh", {{"agentRadius", 1.0}, {"cellSize", 0.2}}}});
    AddGround();
    AddWall();
    Build();
    glm::vec3 onMesh;
    ASSERT_TRUE(nav.NearestPoint({0.6f, 0, 0}, onMesh));
    EXPECT_GT(onMesh.x, 0.5f + 1.0f - 0.2f);
    EXPECT_FLOAT_EQ(nav.navMesh().cellSize(), 0.2f);
}

TEST_F(NavMeshTest, BadSettingIsLoggedAndDefaultKept) {
    // One value has the wrong type and the other is a number out of range. Each falls back to its
    // own default.
    const engine::NavMeshSettings s = engine::NavMeshSettings::FromJson({{"agentRadius", "wide"}, {"agentHeight", -2}});
    EXPECT_FLOAT_EQ(s.agentRadius, 0.4f);
    EXPECT_FLOAT_EQ(s.agentHeight, 1.8f);
    EXPECT_EQ(engine::Log::Count(
                  "settings.navmesh.agentRadius: wanted a number from 0.01 to 5, found \"wide\"; using 0.400000"),
              1);
}

TEST_F(NavMeshTest, FullWidthWallLeavesTheFarSideUnreachable) {
    AddGround();
    // 22 long and centred on z = 0, the divider runs from -11 to 11, past the floor's edges at -10
    // and 10, so no gap is left at either end.
    AddBox("Divider", "obstacle", {0, 1, 0}, {1, 2, 22});
    Build();
    EXPECT_FALSE(nav.IsReachable({-5, 0, 0}, {5, 0, 0}));
    EXPECT_TRUE(nav.IsReachable({-5, 0, 0}, {-5, 0, 8}));
    // The path gives the reachable point nearest the goal: against the wall, on this side.
    const auto corners = nav.FindPath({-5, 0, 0}, {5, 0, 0});
    ASSERT_FALSE(corners.empty());
    // The floor stops at -0.5 - 0.4 = -0.9, and the two limits leave some slack round that.
    EXPECT_LT(corners.back().x, -0.8f);
    EXPECT_GT(corners.back().x, -1.2f);
}

TEST_F(NavMeshTest, PointsOffTheFloorAreNotReachable) {
    AddGround();
    Build();
    EXPECT_FALSE(nav.IsReachable({0, 0, 0}, {30, 0, 0}));
    EXPECT_FALSE(nav.IsReachable({0, 0, 0}, {0, 5, 0})) << "well above the floor";
    glm::vec3 onMesh;
    ASSERT_TRUE(nav.NearestPoint({30, 0, 0}, onMesh));
    // NearestPoint still answers from 20 units outside the floor, where IsReachable refuses: it
    // gives the floor's edge, drawn in by the agent radius to 9.6.
    EXPECT_NEAR(onMesh.x, 10 - 0.4f, 0.15f);
}

TEST_F(NavMeshTest, BoxColliderGivesTheObstacleShape) {
    AddGround();
    // A unit-scaled object whose collider is the wall.
    auto& wall = AddBox("Wall", "obstacle", {0, 1, 0}, {1, 1, 1});
    // The cast holds because the registration above ties this name to TestBoxCollider.
    auto& box = static_cast<TestBoxCollider&>(wall.AddComponent(*engine::Registry::Get().Find("BoxCollider")));
    box.size = {1, 2, 12};
    box.center = {0, 0, 1};
    Build();
    // Shifted by its center: the wall runs from z = -5 to 7.
    const auto corners = nav.FindPath({-5, 0, 0}, {5, 0, 0});
    ASSERT_GE(corners.size(), 3u);
    for (size_t i = 1; i + 1 < corners.size(); ++i) {
        EXPECT_TRUE(corners[i].z < -5.0f || corners[i].z > 7.0f) << "corner " << i << " z " << corners[i].z;
    }
}

TEST_F(NavMeshTest, InactiveAndUnmarkedObjectsAreLeftOut) {
    AddGround();
    AddWall().SetActive(false);
    // The crate covers x from 2 to 4 and z from -1 to 1, right across the line walked. Its empty
    // mark is all that keeps it out of the build.
    AddBox("Crate", "", {3, 0.5f, 0}, {2, 1, 2});
    Build();
    EXPECT_EQ(nav.FindPath({-5, 0, 0}, {5, 0, 0}).size(), 2u) << "a straight line";
}

TEST_F(NavMeshTest, SceneWithoutFloorBuildsNothing) {
    AddWall();
    EXPECT_FALSE(nav.RebuildNavMesh());
    EXPECT_TRUE(nav.navMesh().empty());
    EXPECT_TRUE(nav.FindPath({0, 0, 0}, {1, 0, 0}).empty());
    EXPECT_FALSE(nav.IsReachable({0, 0, 0}, {1, 0, 0}));
}

TEST_F(NavMeshTest, OutlineFollowsFloorAndWall) {
    AddGround();
    AddWall();
    Build();
    const auto edges = nav.DebugEdges();
    ASSERT_FALSE(edges.empty());
    bool besideWall = false;
    for (auto& e : edges) {
        for (glm::vec3 p : {e.from, e.to}) {
            EXPECT_LE(std::abs(p.x), 10.0f);
            EXPECT_LE(std::abs(p.z), 10.0f);
        }
        // 0.9 is the wall's face at 0.5 plus the agent radius of 0.4. One edge starting there,
        // away from the wall's ends, is enough.
        besideWall = besideWall || (std::abs(std::abs(e.from.x) - 0.9f) < 0.15f && std::abs(e.from.z) < 5.0f);
    }
    EXPECT_TRUE(besideWall);
}

// A large floor in many tiles: paths cross tile seams, and seams are no part of the outline.
TEST_F(NavMeshTest, TiledFloorJoinsAcrossSeams) {
    // Tiles are 32 * 0.25 = 8 units wide, so a floor 60 wide needs about 8 a side, well over the
    // 16 asked for below.
    scene.SetSettings({{"navmesh", {{"cellSize", 0.25}, {"tileSize", 32}}}});
    AddGround(60);
    Build();
    ASSERT_GT(nav.navMesh().tileCount(), 16);
    EXPECT_TRUE(nav.IsReachable({-28, 0, -28}, {28, 0, 28}));
    EXPECT_EQ(nav.FindPath({-28, 0, -28}, {28, 0, 28}).size(), 2u);

    const float tileWorld = 32 * 0.25f;
    for (auto& e : nav.DebugEdges()) {
        // The true outline lies near 30 - 0.4 = 29.6, so an edge with both ends within 29 can only
        // be a seam.
        const bool inner =
            std::abs(e.from.x) < 29 && std::abs(e.from.z) < 29 && std::abs(e.to.x) < 29 && std::abs(e.to.z) < 29;
        EXPECT_FALSE(inner) << "outline edge inside the floor at " << e.from.x << "," << e.from.z << " (tiles of "
                            << tileWorld << ")";
    }
}

}  // namespace
