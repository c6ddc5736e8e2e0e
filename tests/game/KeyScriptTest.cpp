// KeyScript: the pickup sound and which key flags a pickup raises in each scene.
#include "game/player/KeyScript.h"

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "fixtures/game/player/PlayerScene.h"
#include "game/levels/Level1Manager.h"
#include "game/levels/Level2Manager.h"
#include "game/levels/TutoralManager.h"

namespace {

using playertest::PlayerScene;

// The player stands at y 0, so tests send her to this point less 0.5 in y, which is (0, 0, 5).
constexpr glm::vec3 kKeyAt{0, 0.5f, 5};

// Sets up one key, a player 10 units away from it and a count of the chimes played.
struct KeyLevel {
    PlayerScene level;
    engine::GameObject* player = nullptr;
    int chimes = 0;

    KeyLevel(const char* name, int index) : level(name, index) {
        // The listener captures this, so it must be removed before the object goes away, which the
        // destructor does. The comparison adds 1 for "chime" and 0 for any other clip.
        engine::Audio::SetPlayListener([this](const std::string& clip, bool) { chimes += clip == "chime"; });
        auto& key = level.AddBox("Key", "Untagged", kKeyAt, {1, 1, 1}, true);
        auto& source = key.AddComponent<engine::AudioSource>();
        // Keeps the source from playing as it is enabled, so a counted chime comes from a pickup.
        source.playOnEnable = false;
        key.AddComponent<KeyScript>().TongSOund = "chime";
        player = &level.AddPlayer({0, 0, -5});
        level.Frames(2);
    }
    ~KeyLevel() { engine::Audio::SetPlayListener({}); }

    // Places the figure at the target in one jump, touching nothing in between. The frames
    // afterwards give the engine time to notice what it entered or left.
    void Walk(engine::GameObject& who, glm::vec3 to) {
        who.transform().SetPosition(to);
        level.Frames(4);
    }
};

TEST(KeyScriptTest, PickupRaisesTheKeyFlagsOfItsScene) {
    struct Case {
        const char* scene;
        int index;
        bool tutorial;
    };
    const Case cases[] = {{"Tutorial", 2, true}, {"Level1", 5, false}, {"Level2", 12, false}, {"Level3", 16, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        KeyLevel key(c.scene, c.index);
        key.Walk(*key.player, kKeyAt - glm::vec3(0, 0.5f, 0));
        // The flag is static and the Tutorial row raises it, so the Level1 row passes only if it
        // has been lowered again in between.
        EXPECT_EQ(TutoralManager::IsKeyFound, c.tutorial);
        EXPECT_TRUE(Level1Manager::IsKeyFound) << "every pickup sets both levels' keys";
        EXPECT_TRUE(Level2Manager::IsKeyFound);
        EXPECT_EQ(key.chimes, 1);
    }
}

TEST(KeyScriptTest, OnlyThePlayerPicksItUpAndEachEntryChimes) {
    KeyLevel key("Level1", 5);
    auto& guard = key.level.AddBox("Guard", "Untagged", {5, 1, 5}, {0.8f, 1.8f, 0.8f}, false);
    // The guard goes first, while the flags are still down; after the player's pickup this check
    // would prove nothing.
    key.Walk(guard, kKeyAt);
    EXPECT_FALSE(Level1Manager::IsKeyFound);
    EXPECT_EQ(key.chimes, 0);

    key.Walk(*key.player, kKeyAt - glm::vec3(0, 0.5f, 0));
    // She has to leave before she can enter again: two entries, two chimes.
    key.Walk(*key.player, {0, 0, -5});
    key.Walk(*key.player, kKeyAt - glm::vec3(0, 0.5f, 0));
    EXPECT_EQ(key.chimes, 2);
    EXPECT_TRUE(Level1Manager::IsKeyFound);
}

}  // namespace
