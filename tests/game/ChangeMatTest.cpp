// ChangeMat: only the player walking onto and off the bridge repaints both parts.
#include "game/player/ChangeMat.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/view/MeshRenderer.h"
#include "fixtures/game/player/PlayerScene.h"

namespace {

using playertest::PlayerScene;

// Each test builds a scene with a walker box and a bridge volume that carries ChangeMat, then
// moves the walker by setting its position and runs a few frames so that physics can report the
// enter or the leave. The outcome is read from the material names on the bridge parts' renderers.
// The first test sets the component's fields by name from strings, the second writes the members
// directly so that one can stay null.
constexpr glm::vec3 kAway{0, 0, -10};
constexpr glm::vec3 kOnBridge{0, 0, 5};

TEST(ChangeMatTest, OnlyAColliderTaggedPlayerRepaintsTheBridge) {
    struct Case {
        const char* tag;
        const char* whileOn;
        const char* afterLeaving;
    };
    const Case cases[] = {
        {"Player", "Glow", "Stone"},
        {"Untagged", "Plain", "Plain"},
        {"player", "Plain", "Plain"},  // tags compare exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        PlayerScene level;
        auto& walker = level.AddBox("Walker", c.tag, kAway, {0.8f, 1.8f, 0.8f}, false);
        auto& volume = level.AddBox("BridgeVolume", "Untagged", kOnBridge, {4, 2, 6}, true);
        auto& part1 = level.AddObject("BridgePart1").AddComponent<engine::MeshRenderer>();
        auto& part2 = level.AddObject("BridgePart2").AddComponent<engine::MeshRenderer>();
        part1.material = part2.material = "Plain";
        auto& change = volume.AddComponent<ChangeMat>();
        level.SetField(change, "Mat1", "Glow");
        level.SetField(change, "Mat2", "Stone");
        level.SetField(change, "BridgePart1", "@BridgePart1");
        level.SetField(change, "BridgePart2", "@BridgePart2");
        // The walker has to be seen outside first: z -10 is far short of the volume, 6 deep around
        // z 5, so the later move counts as an enter.
        level.Frames(3);

        walker.transform().SetPosition(kOnBridge);
        level.Frames(3);
        EXPECT_EQ(part1.material, c.whileOn);
        EXPECT_EQ(part2.material, c.whileOn);
        level.Frames(30);
        EXPECT_EQ(part2.material, c.whileOn) << "standing on it changes nothing more";

        walker.transform().SetPosition(kAway);
        level.Frames(3);
        EXPECT_EQ(part1.material, c.afterLeaving);
        EXPECT_EQ(part2.material, c.afterLeaving);
    }
}

TEST(ChangeMatTest, AnUnsetSecondPartLeavesTheFirstPaintedAndReportsTheFault) {
    PlayerScene level;
    auto& walker = level.AddBox("Walker", "Player", kAway, {0.8f, 1.8f, 0.8f}, false);
    auto& volume = level.AddBox("BridgeVolume", "Untagged", kOnBridge, {4, 2, 6}, true);
    auto& part1 = level.AddObject("BridgePart1").AddComponent<engine::MeshRenderer>();
    auto& change = volume.AddComponent<ChangeMat>();
    change.Mat1 = "Glow";
    change.Mat2 = "Stone";
    change.BridgePart1 = &part1.gameObject();
    const std::string line =
        "configuration fault: object \"BridgeVolume\", component ChangeMat, OnTriggerEnter: BridgePart2 is not set";
    // Only the rise over this earlier count matters, so lines logged before the walk do no harm.
    const int before = engine::Log::Count(line);
    level.Frames(2);
    walker.transform().SetPosition(kOnBridge);
    // Keeps the expected fault out of the test output; the captured text is dropped because the
    // check goes by the log's own count.
    testing::internal::CaptureStderr();
    level.Frames(3);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(part1.material, "Glow");
    // Three frames on the bridge give exactly one line, since the fault belongs to the enter and
    // not to each frame spent inside.
    EXPECT_EQ(engine::Log::Count(line), before + 1);
}

}  // namespace
