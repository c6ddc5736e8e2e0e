// The sight detectors: the seven-ray fan, its reach, walls, the trigger volume, and what a
// sighting does in each scene.
#include <string>
#include <vector>

#include "fixtures/game/guards/GuardScene.h"
#include "game/guards/Enemy1Sight.h"
#include "game/guards/Enemy2Sight.h"
#include "game/levels/TutoralManager.h"

namespace guards_test {
namespace {

using Names = std::vector<std::string>;

// A guard at the origin facing +z with its eye 1 above the floor, and a player capsule.
class SightTest : public GuardScene {
protected:
    static constexpr glm::vec3 kEye{0, 1, 0};

    engine::GameObject* guard = nullptr;
    engine::GameObject* player = nullptr;

    template <class Detector>
    Detector& Guard(float height = 1) {
        guard = &Object("Guard", {0, 0, 0});
        auto& detector = guard->AddComponent<Detector>();
        detector.Height = height;
        detector.SightDist = 5;
        return detector;
    }
    // The player's capsule stands upright with its axis at centre (eye height).
    engine::CapsuleCollider& Player(glm::vec3 centre, float radius = 0.3f, const std::string& tag = "Player") {
        player = &Object("Player", centre, tag);
        return Capsule(*player, radius, 1.8f);
    }
    // One frame with fresh counts.
    void Look() {
        ClearEvents();
        Frame();
    }
};

// Each ray's bearing sees a slim player there, alone; bearings between rays see nothing.
TEST_F(SightTest, SevenRaysFanOutAtTheirAngles) {
    struct Case {
        float degrees;
        int sightings;
    };
    const Case cases[] = {
        {0, 1},  {45, 1}, {26.57f, 1}, {14.04f, 1}, {-45, 1}, {-26.57f, 1}, {-14.04f, 1}, {7, 0},
        {20, 0}, {35, 0}, {-7, 0},     {-20, 0},    {-35, 0}, {60, 0},      {180, 0},
    };
    Guard<Enemy2Sight>();
    Player(Bearing(kEye, 0, 3), 0.2f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        player->transform().SetPosition(Bearing(kEye, c.degrees, 3));
        Look();
        EXPECT_EQ(Logged("Hit The Player"), c.sightings);
        EXPECT_EQ(requested.size(), static_cast<size_t>(c.sightings));
    }
}

TEST_F(SightTest, RaysReachSightDistAndNoFurther) {
    struct Case {
        const char* name;
        float sightDist;
        float surface;  // distance from the eye to the player's near side, straight ahead
        bool seen;
    };
    const Case cases[] = {
        {"4.9 of 5", 5, 4.9f, true},
        {"5.1 of 5", 5, 5.1f, false},
        {"2 of 1, as a level script may set it", 1, 2, false},
        {"0.9 of 1", 1, 0.9f, true},
    };
    auto& detector = Guard<Enemy2Sight>();
    Player({0, 1, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        detector.SightDist = c.sightDist;
        player->transform().SetPosition(kEye + glm::vec3(0, 0, c.surface + 0.3f));
        Look();
        EXPECT_EQ(Logged("Hit The Player"), c.seen ? 1 : 0);
    }
}

TEST_F(SightTest, Enemy1SightLooksFiveFarWhateverTheSceneSet) {
    auto& detector = Guard<Enemy1Sight>();
    detector.SightDist = 1;
    Player(kEye + glm::vec3(0, 0, 4.9f + 0.3f));
    Look();
    EXPECT_FLOAT_EQ(detector.SightDist, 5);
    EXPECT_EQ(Logged("Hit The Player"), 1);
}

TEST_F(SightTest, WallHidesThePlayer) {
    Guard<Enemy2Sight>();
    Player(kEye + glm::vec3(0, 0, 4));
    Box(Object("Wall", {0, 1, 2}), {6, 3, 0.2f}, false);
    Look();
    EXPECT_TRUE(logged.empty());
    EXPECT_TRUE(requested.empty());
}

TEST_F(SightTest, OtherTagAheadIsNotThePlayer) {
    Guard<Enemy2Sight>();
    Player(kEye + glm::vec3(0, 0, 2), 0.3f, "Untagged");
    Look();
    EXPECT_TRUE(logged.empty());
}

TEST_F(SightTest, TwoRaysSeeingReactTwice) {
    // A wide player between rays 3 and 4 fills both.
    StartScene(5);
    Guard<Enemy1Sight>();
    Player(Bearing(kEye, 20, 2), 0.5f);
    Look();
    EXPECT_EQ(Logged("Hit The Player"), 2);
    EXPECT_EQ(requested, (Names{"LostScreenLv1", "LostScreenLv1"}));
}

TEST_F(SightTest, TriggerVolumeCatchesThePlayerFromBehind) {
    StartScene(12);
    Guard<Enemy1Sight>();
    Box(*guard, glm::vec3(2), true);
    auto& stranger = Object("Crate", {0, 1, -5});
    Box(stranger, glm::vec3(0.4f), false);
    Player({0, 1, -5});  // behind the guard, out of every ray
    Look();
    EXPECT_TRUE(logged.empty());

    stranger.transform().SetPosition({0, 1, -0.5f});
    Look();
    EXPECT_TRUE(logged.empty());

    player->transform().SetPosition({0, 1, -0.8f});
    Look();
    EXPECT_EQ(Logged("Hit The Player"), 1);
    EXPECT_EQ(requested, (Names{"LostScreenLv2"}));
}

// Every ray compares level 1 with the same index, so both halves of the fan catch a player in
// scene 5 and none loads anything in scene 4.
TEST_F(SightTest, Enemy1SightLoadsTheLostSceneOfItsLevel) {
    struct Case {
        int index;
        const char* lost;  // "" when only the log line follows
    };
    const Case cases[] = {
        {5, "LostScreenLv1"},
        {12, "LostScreenLv2"},
        {16, "LostScreenLv3"},
        {26, "LostScreenLv4"},
        {31, "LostScreenLv5"},
        {4, ""},
        {0, ""},
        {6, ""},
        {2, ""},
    };
    const float rays[] = {0, 45, 26.57f, 14.04f, -45, -26.57f, -14.04f};
    for (const Case& c : cases) {
        StartScene(c.index);
        Guard<Enemy1Sight>();
        Player(kEye, 0.2f);
        for (int ray = 0; ray < 7; ++ray) {
            SCOPED_TRACE("scene " + std::to_string(c.index) + ", ray " + std::to_string(ray + 1));
            player->transform().SetPosition(Bearing(kEye, rays[ray], 3));
            Look();
            EXPECT_EQ(Logged("Hit The Player"), 1);
            EXPECT_EQ(requested, *c.lost ? Names{c.lost} : Names{});
        }
    }
}

TEST_F(SightTest, TutorialSightingTellsTheManagerUntilTheExitIsAllowed) {
    StartScene(2);
    Guard<Enemy1Sight>();
    Player(kEye + glm::vec3(0, 0, 2));
    Look();
    EXPECT_TRUE(TutoralManager::IsTellAbouEnemy);
    EXPECT_TRUE(requested.empty());

    TutoralManager::IsTellAbouEnemy = false;
    TutoralManager::CanEndLevel = true;
    Look();
    EXPECT_FALSE(TutoralManager::IsTellAbouEnemy);
    EXPECT_EQ(Logged("Hit The Player"), 1);
    EXPECT_TRUE(requested.empty());
}

TEST_F(SightTest, Enemy2SightLoadsLostScreenInEveryScene) {
    for (int index : {2, 4, 5, 12, 31, 0}) {
        SCOPED_TRACE(index);
        StartScene(index);
        Guard<Enemy2Sight>();
        Player(kEye + glm::vec3(0, 0, 2));
        Look();
        EXPECT_EQ(requested, Names{"LostScreen"});
        EXPECT_FALSE(TutoralManager::IsTellAbouEnemy);
    }
}

TEST_F(SightTest, DisabledDetectorStopsLookingAndResumes) {
    auto& detector = Guard<Enemy2Sight>();
    Player(kEye + glm::vec3(0, 0, 2));
    Look();
    detector.SetEnabled(false);
    Look();
    EXPECT_TRUE(logged.empty());
    detector.SetEnabled(true);
    Look();
    EXPECT_EQ(Logged("Hit The Player"), 1);
}

TEST_F(SightTest, EyeRisesAlongWorldUpWhateverTheGuardsRoll) {
    // Rolled onto its side the guard's own up points along -x; the eye still stands 1 above it.
    Guard<Enemy2Sight>(1);
    guard->transform().SetEulerAngles({0, 0, 90});
    Player(kEye + glm::vec3(0, 0, 3), 0.2f);
    Look();
    EXPECT_GE(Logged("Hit The Player"), 1);
}

}  // namespace
}  // namespace guards_test
