// InteractionScript: facing the device, the action flags, the bar's rates and tap-to-move.
#include "game/player/InteractionScript.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"

#include "engine/ui/Image.h"
#include "engine/view/Camera.h"
#include "engine/view/MeshRenderer.h"
#include "fixtures/game/player/PlayerScene.h"

namespace {

using playertest::PlayerScene;

// Puts the script on a player with the clock and three music systems on four different sides, then
// starts and ends work by calling its methods directly. Those calls turn the player and set the
// action flags at once; the bar and tap-to-move follow in the frames after. The tests therefore
// check flags right after a call, but step at least one frame before they read the bar or
// tap-to-move.
class InteractionScriptTest : public ::testing::Test {
protected:
    InteractionScriptTest() {
        level.AddGround();
        level.AddCamera();
        player = &level.AddPlayer();
        animator = player->GetComponent<engine::Animator>();
        tap = &level.AddTapToMove(*player);
        bar = &level.AddObject("Bar").AddComponent<engine::Image>();
        level.AddObject("Clock").transform().SetPosition({5, 1, 0});
        level.AddObject("Music1").transform().SetPosition({-5, 1, 0});
        level.AddObject("Music2").transform().SetPosition({0, 1, 5});
        level.AddObject("Music3").transform().SetPosition({0, 1, -5});
        script = &player->AddComponent<InteractionScript>();
        // The clock fills the bar in 4 seconds and music in 5. The rates differ so that the fill
        // tells which one was at work.
        level.SetField(*script, "ClockFactor", 0.25f);
        level.SetField(*script, "MusicFactor", 0.2f);
        // A value beginning with "@" names the scene object the field refers to.
        level.SetField(*script, "BlueFillImage", "@Bar");
        level.SetField(*script, "ClockTransform", "@Clock");
        level.SetField(*script, "SoundSytem1Transform", "@Music1");
        level.SetField(*script, "SoundSytem2Transform", "@Music2");
        level.SetField(*script, "SoundSytem3Transform", "@Music3");
        level.BuildNavMesh();
        level.Frame();
    }

    bool Flag(const char* name) const { return PlayerScene::GetField(*script, name).get<bool>(); }

    PlayerScene level;
    engine::GameObject* player = nullptr;
    engine::Animator* animator = nullptr;
    TapToMove* tap = nullptr;
    engine::Image* bar = nullptr;
    InteractionScript* script = nullptr;
};

TEST_F(InteractionScriptTest, StartFacesTheDeviceAndSetsTheActionFlags) {
    struct Case {
        const char* name;
        void (*start)(InteractionScript&);
        glm::vec3 facing;
        const char* flag;
    };
    const Case cases[] = {
        {"clock", [](InteractionScript& s) { s.ClockInteractionStarted(); }, {1, 0, 0}, "HasClockInteracted"},
        {"music system 1", [](InteractionScript& s) { s.Music1InteractionStarted(); }, {-1, 0, 0}, "HasMusicInteracted"},
        {"music system 2", [](InteractionScript& s) { s.Music2InteractionStarted(); }, {0, 0, 1}, "HasMusicInteracted"},
        {"music system 3", [](InteractionScript& s) { s.Music3InteractionStarted(); }, {0, 0, -1}, "HasMusicInteracted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the last case left. One music end is enough for all three systems, as they
        // share a flag.
        script->ClockInteractionEnded();
        script->Music1InteractionEnded();
        // Both walking flags are set first, so finding them false afterwards is the start call's
        // doing.
        animator->SetBool("CanWalk", true);
        animator->SetBool("CanStop", true);  // as a halt point leaves it
        c.start(*script);
        glm::vec3 forward = player->transform().forward();
        // Above 0.99 means within about 8 degrees. Height is dropped from the forward vector, so
        // only the turn about the vertical counts.
        EXPECT_GT(glm::dot(glm::normalize(glm::vec3(forward.x, 0, forward.z)), c.facing), 0.99f);
        EXPECT_TRUE(animator->GetBool("CanAction"));
        EXPECT_FALSE(animator->GetBool("CanWalk"));
        EXPECT_FALSE(animator->GetBool("CanStop"));
        EXPECT_TRUE(Flag(c.flag));
    }
}

TEST_F(InteractionScriptTest, BarFillsAtTheDevicesRate) {
    struct Case {
        const char* name;
        bool clock, music;
        float seconds, fill;
    };
    // The fill is seconds times rate, held at 1: 3.9 s at 0.25 gives 0.975, and 6 s would give 1.5
    // but stays at 1. With both at work, 2 s gives 0.5 and not 0.9, so the rates do not add up.
    const Case cases[] = {
        {"clock, 2 s", true, false, 2, 0.5f},
        {"clock, just before full", true, false, 3.9f, 0.975f},
        {"clock, full after 1/ClockFactor s and stays full", true, false, 6, 1},
        {"music, 2 s", false, true, 2, 0.4f},
        {"both: the clock's rate wins", true, true, 2, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script->ClockInteractionEnded();
        script->Music3InteractionEnded();
        // The end calls only clear the flags; it takes a frame for the bar to drop to 0.
        level.Frame();
        ASSERT_EQ(bar->fillAmount(), 0);
        if (c.music) script->Music1InteractionStarted();
        if (c.clock) script->ClockInteractionStarted();
        level.Seconds(c.seconds);
        EXPECT_NEAR(bar->fillAmount(), c.fill, 0.01f);
        // This holds for the 6 s case too, where the bar has been full for two seconds: a full bar
        // alone does not give tap-to-move back, the end of the work does.
        EXPECT_FALSE(tap->enabled());
    }
}

TEST_F(InteractionScriptTest, EndingTheClockFallsBackToTheMusicRate) {
    script->Music1InteractionStarted();
    script->ClockInteractionStarted();
    level.Seconds(1);
    script->ClockInteractionEnded();
    // The action flag goes down with the clock's end even though the music is still at work.
    EXPECT_FALSE(animator->GetBool("CanAction"));
    level.Seconds(1);
    // One second at 0.25 and one at 0.2 make 0.45; a bar begun anew would show only 0.2.
    EXPECT_NEAR(bar->fillAmount(), 0.25f + 0.2f, 0.01f) << "the bar goes on from where it was";
    EXPECT_FALSE(tap->enabled());
}

TEST_F(InteractionScriptTest, AnyMusicEndEndsAnyMusicInteraction) {
    script->Music1InteractionStarted();
    level.Seconds(1);
    ASSERT_GT(bar->fillAmount(), 0);
    // Ends a different system from the one started, which works because the script keeps one music
    // flag and not one for each system.
    script->Music2InteractionEnded();
    EXPECT_FALSE(Flag("HasMusicInteracted"));
    level.Frame();
    EXPECT_EQ(bar->fillAmount(), 0);
    EXPECT_TRUE(tap->enabled());
}

TEST_F(InteractionScriptTest, TimeScaleZeroFreezesTheBar) {
    script->ClockInteractionStarted();
    level.Seconds(1);
    const float before = bar->fillAmount();
    engine::Time::SetTimeScale(0);
    level.Seconds(2);
    // Exact equality is right here: with no time passing, nothing is added to the fill.
    EXPECT_EQ(bar->fillAmount(), before);
    EXPECT_FALSE(tap->enabled());
}

TEST_F(InteractionScriptTest, IdleReenablesTapToMoveEveryFrame) {
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        // Switched off again before each frame, so every pass needs the script to switch it back
        // on.
        tap->SetEnabled(false);
        level.Frame();
        EXPECT_TRUE(tap->enabled());
        EXPECT_EQ(bar->fillAmount(), 0);
    }
}

// The bar over her head follows the HUD's bar while she works, and is gone when she is done.
TEST_F(InteractionScriptTest, WorkBarOverHerHeadFillsWhileSheWorks) {
    engine::GameObject* workBar = level.scene.Find("WorkBar");
    engine::GameObject* fill = level.scene.Find("WorkBarFill");
    // With the view turned, the camera's right is no longer the world's x axis, so a fill shifted
    // along the world's x would miss the left end checked below.
    engine::Camera::main()->transform().SetEulerAngles({35, 40, 0});  // the view turned a little
    ASSERT_TRUE(workBar && fill);
    EXPECT_FALSE(workBar->activeInHierarchy()) << "hidden while idle";
    script->ClockInteractionStarted();
    level.Frames(60);  // a second at the clock's 0.25 a second
    ASSERT_TRUE(workBar->activeInHierarchy());
    const glm::vec3 head = player->transform().position() + glm::vec3(0, InteractionScript::kWorkBarHeight, 0);
    EXPECT_LT(glm::distance(workBar->transform().position(), head), 1e-3f);
    auto* renderer = fill->GetComponent<engine::MeshRenderer>();
    EXPECT_NEAR(renderer->size.x / InteractionScript::kWorkBarLength, bar->fillAmount(), 1e-4f);
    EXPECT_NEAR(bar->fillAmount(), 0.25f, 0.02f);
    // The fill starts at the bar's left end, as seen by the camera.
    const glm::vec3 right = engine::Camera::main()->transform().right();
    // Each left end is the centre less half the width. At a quarter full, the fill's centre has to
    // sit three eighths of the bar's length to the left of the bar's centre.
    const glm::vec3 leftEnd = workBar->transform().position() - right * (InteractionScript::kWorkBarLength / 2);
    const glm::vec3 fillLeft = fill->transform().position() - right * (renderer->size.x / 2);
    EXPECT_LT(glm::distance(leftEnd, fillLeft), 1e-3f);

    script->ClockInteractionEnded();
    level.Frame();
    EXPECT_FALSE(workBar->activeInHierarchy());
}

TEST_F(InteractionScriptTest, EndOfTheWorkChimesOnce) {
    std::vector<std::string> played;
    // The listener writes to a local vector by reference, so it has to be removed before the test
    // returns.
    engine::Audio::SetPlayListener([&](const std::string& clip, bool) { played.push_back(clip); });
    script->Music2InteractionStarted();
    level.Frame();
    EXPECT_TRUE(played.empty()) << "no chime while she works";
    script->Music1InteractionEnded();
    // The first end has already cleared the flag, so this one finds no work to finish and stays
    // silent.
    script->Music1InteractionEnded();
    engine::Audio::SetPlayListener(nullptr);
    EXPECT_EQ(played, std::vector<std::string>{InteractionScript::kDoneClip}) << "one chime, at the end";
}

TEST_F(InteractionScriptTest, EndWithoutStartOnlyClearsTheAction) {
    std::vector<std::string> played;
    engine::Audio::SetPlayListener([&](const std::string& clip, bool) { played.push_back(clip); });
    // Raised by hand, as no start did it, so that the end call has something to clear.
    animator->SetBool("CanAction", true);
    script->Music3InteractionEnded();
    engine::Audio::SetPlayListener(nullptr);
    EXPECT_TRUE(played.empty()) << "nothing was done, so nothing chimes";
    EXPECT_FALSE(animator->GetBool("CanAction"));
    EXPECT_FALSE(Flag("HasMusicInteracted"));
    level.Frame();
    EXPECT_TRUE(tap->enabled());
}

}  // namespace
