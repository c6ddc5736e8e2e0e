// A tapped block's object takes presses close beside it, unless something hides it, and its
// range shows as a ring on the ground that tells the player whether she is within it.
#include "engine/flow/FlowReach.h"

#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/view/MeshFilter.h"
#include "engine/view/MeshRenderer.h"

namespace {

using namespace flowtest;
using Look = engine::FlowReachRings::Look;

// Checks when a press reaches a small device and what its ring on the ground shows meanwhile.
// LoadDevice builds a fresh scene with the player at a chosen distance. Presses then go in as
// screen points and are judged by the probe's count of pings, while the ring is judged by its look
// and its scene object. Looks are brought up to date by running frames, so a test that moves the
// player or switches something off has to run at least one before it reads them.
class FlowReachTest : public FlowFixture {
protected:
    // A small device at the origin (0.2 across: a few pixels from this camera), the player at
    // player, and optionally a wall between the camera and the device.
    void LoadDevice(glm::vec3 player, bool wall = false) {
        std::string playerJson = R"({"name": "Player", "tag": "Player", "transform": {"position": [)" +
                                 std::to_string(player.x) + ", 0, " + std::to_string(player.z) +
                                 R"(]}, "components": [{"type": "CapsuleCollider", "radius": 0.15, "height": 0.6,
                                    "center": [0, 0.3, 0]}]})";
        // The wall reaches up to y = 2. The line from the camera at (0, 5, -6) to the device at
        // (0, 0.1, 0) crosses z = -2 at a height of about 1.73, so the wall does block it.
        std::string wallJson = wall ? R"(,{"name": "Wall", "transform": {"position": [0, 1, -2]},
                 "components": [{"type": "BoxCollider", "size": [3, 2, 0.2]}]})"
                                    : "";
        // The collider sits on the child ClockBody while the tapped event names Clock, so a hit on
        // the child has to count for its parent.
        Load(std::string("[") + kCamera + "," + playerJson + wallJson + R"(,
            {"name": "Clock", "components": [{"type": "FlowProbe"},
               {"type": "Flowchart", "blocks": [
                 {"name": "Operate", "on": {"event": "tapped", "object": "@Clock", "range": 2.5},
                  "commands": [{"call": {"operation": "FlowProbe.Ping"}}]}]}]},
            {"name": "ClockBody", "parent": "Clock", "transform": {"position": [0, 0.1, 0]},
             "components": [{"type": "BoxCollider", "size": [0.2, 0.2, 0.2]}]}])");
        Frames();
    }

    // The device's centre on screen, moved by offset reference pixels.
    glm::vec2 BesideDevice(glm::vec2 offset) {
        // Aims at the middle of ClockBody's box. Screen y grows downwards, so a negative offset is
        // above the device.
        glm::vec3 centre = engine::Camera::main()->WorldToScreenPoint({0, 0.1f, 0});
        return glm::vec2(centre) + offset * engine::UiScale(engine::Input::screenSize());
    }

    Look RingLook() { return engine::FlowSystem::Current()->reachRings().LookOf(Object("Clock")); }
    // Looked up afresh by name on each call. The tests also use it while the ring is hidden, so an
    // inactive ring must still be found.
    engine::GameObject* Ring() { return engine.scene()->Find("ReachRing Clock"); }
};

struct BesideCase {
    const char* name;
    glm::vec2 offset;  // reference pixels from the device's centre
    bool wall;
    int pings;
};

// The player stands 1.5 away with a range of 2.5, so distance never decides here. 40 reference
// pixels count and 60 do not, which puts the edge of the widened target between them. The last
// case repeats the 40 with the wall in the way.
TEST_F(FlowReachTest, PressCloseBesideASmallDeviceTapsIt) {
    const BesideCase cases[] = {
        {"on the device", {0, 0}, false, 1},
        {"a little to its right", {40, 0}, false, 1},
        {"a little above it", {0, -40}, false, 1},
        {"well beside it", {60, 0}, false, 0},
        {"beside it, the device behind a wall", {40, 0}, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case loads a new scene, so its probe starts again from 0 pings.
        LoadDevice({1.5f, 0, 0}, c.wall);
        TapScreen(BesideDevice(c.offset));
        EXPECT_EQ(Probe("Clock").pings, c.pings);
    }
}

TEST_F(FlowReachTest, PressOnThePlayerBesideTheDeviceIsHers) {
    LoadDevice({0.5f, 0, 0});
    const glm::vec3 body = engine::Camera::main()->WorldToScreenPoint({0.5f, 0.3f, 0});
    const glm::vec3 device = engine::Camera::main()->WorldToScreenPoint({0, 0.1f, 0});
    // Guards the premise: if she stood outside the widened target, 0 pings would say nothing about
    // who wins the press.
    ASSERT_LT(glm::distance(glm::vec2(body), glm::vec2(device)),
              engine::kMinTapTarget / 2 * engine::UiScale(engine::Input::screenSize()).x)
        << "she stands within the device's widened target";
    // The press lands on her own body, and a direct hit there has to beat a near miss of the
    // device.
    TapScreen(glm::vec2(body));
    EXPECT_EQ(Probe("Clock").pings, 0);
}

TEST_F(FlowReachTest, RingShowsWhetherThePlayerIsWithinReach) {
    LoadDevice({1.5f, 0, 0});
    EXPECT_EQ(RingLook(), Look::Within);
    ASSERT_NE(Ring(), nullptr);
    EXPECT_TRUE(Ring()->activeInHierarchy());
    const glm::vec3 at = Ring()->transform().position();
    EXPECT_NEAR(at.x, 0, 1e-4f);
    EXPECT_NEAR(at.z, 0, 1e-4f);
    EXPECT_LT(at.y, 0.1f) << "on the ground";
    // The band runs along the range: its outer rim a half width beyond it.
    auto* filter = Ring()->GetComponent<engine::MeshFilter>();
    float outer = 0;
    // The largest distance from the ring's centre, measured flat in x and z. With a range of 2.5
    // it has to come to 2.5 plus half the band's width.
    for (glm::vec3 v : filter->vertices) outer = std::max(outer, glm::length(glm::vec2(v.x, v.z)));
    EXPECT_NEAR(outer, 2.5f + engine::kRingWidth / 2, 1e-3f);
    // A copy, so it still holds the old colour when the ring is recoloured.
    const glm::vec4 within = Ring()->GetComponent<engine::MeshRenderer>()->color;

    // At 4 she is beyond the range of 2.5 but close enough for the ring to show; at 9 it is
    // switched off.
    Object("Player").transform().SetPosition({4, 0, 0});
    Frames();
    EXPECT_EQ(RingLook(), Look::Near) << "close, but out of reach";
    EXPECT_NE(Ring()->GetComponent<engine::MeshRenderer>()->color, within);

    Object("Player").transform().SetPosition({9, 0, 0});
    Frames();
    EXPECT_EQ(RingLook(), Look::Hidden);
    EXPECT_FALSE(Ring()->activeInHierarchy());
}

// The fixture's thief has a body 0.15 across her centre: standing on the ring is within reach.
TEST_F(FlowReachTest, HerBodyOnTheRingIsWithinReach) {
    // Her radius of 0.15 extends the reach to 2.65, so 2.64 is in and 2.7 is out. Each case checks
    // look and press together, because the ring would mislead the player if the two used different
    // rules.
    const struct {
        const char* name;
        float x;  // her centre's distance from the device, range 2.5
        Look look;
        int pings;
    } cases[] = {
        {"centre on the ring", 2.5f, Look::Within, 1},
        {"body's edge on the ring", 2.64f, Look::Within, 1},
        {"body just outside the ring", 2.7f, Look::Near, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadDevice({c.x, 0, 0});
        EXPECT_EQ(RingLook(), c.look);
        // Pressed right on the device, so only the distance can decide.
        TapScreen(BesideDevice({0, 0}));
        EXPECT_EQ(Probe("Clock").pings, c.pings);
    }
}

TEST_F(FlowReachTest, PressFromOutOfReachFlashesTheRingForAWhileAlsoWhilePaused) {
    LoadDevice({9, 0, 0});
    // With game time stopped the flash can end only if it runs on unscaled time. Nothing sets the
    // scale back, since a new engine starts again at 1.
    engine::Time::SetTimeScale(0);
    EXPECT_EQ(RingLook(), Look::Hidden);
    TapScreen(BesideDevice({0, 0}));
    EXPECT_EQ(Probe("Clock").pings, 0) << "out of reach, the press does nothing";
    EXPECT_EQ(RingLook(), Look::Flash);
    EXPECT_TRUE(Ring()->activeInHierarchy());
    // Stops 10 frames short of the flash's length, and the 15 below go 5 past it. The two frames
    // that the tap itself takes fit within that margin.
    Frames(static_cast<int>(engine::kRingFlashSeconds / kFrame) - 10);
    EXPECT_EQ(RingLook(), Look::Flash);
    Frames(15);
    EXPECT_EQ(RingLook(), Look::Hidden);
}

TEST_F(FlowReachTest, DeviceOutOfPlayHasNoRing) {
    LoadDevice({1.5f, 0, 0});
    ASSERT_EQ(RingLook(), Look::Within);
    // Only the collider goes: Clock and its chart stay active, yet without anything to press the
    // ring must go too.
    Object("ClockBody").GetComponent<engine::Collider>()->SetEnabled(false);
    Frames();
    EXPECT_EQ(RingLook(), Look::Hidden) << "nothing to press";
    Object("ClockBody").GetComponent<engine::Collider>()->SetEnabled(true);
    Frames(2);
    EXPECT_EQ(RingLook(), Look::Within);
    // The collider is enabled again by now, so this tests the object's own state alone. The ring
    // is switched off, not removed, as the last check still finds it.
    Object("Clock").SetActive(false);
    Frames();
    EXPECT_EQ(RingLook(), Look::Hidden);
    EXPECT_FALSE(Ring()->activeInHierarchy());
}

}  // namespace
