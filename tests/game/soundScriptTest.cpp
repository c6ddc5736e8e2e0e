// soundScript: one looping playback of the game clip, switched to the alarm while ASound holds.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentBackend.h"
#include "fixtures/game/shell/ShellFixture.h"
#include "game/shell/soundScript.h"

using shelltest::Names;

namespace {

// Checks which clips a looping-music script starts, in what order, and how many voices stay alive.
// A test builds the object with MakeMusic, steps frames, then compares the inherited list of
// started clips with the silent backend's voice count. The alarm flag is static, so tests set it
// on the class rather than on the script they made.
class soundScriptTest : public shelltest::ShellTest {
protected:
    // The clip names and the source are in place before the object is activated, so the script
    // never runs half configured. Without a source, the source pointer stays null.
    soundScript& MakeMusic(bool withSource = true) {
        auto& object = scene.CreateObject("Music");
        object.SetActive(false);
        if (withSource) source = &object.AddComponent<engine::AudioSource>();
        auto& script = object.AddComponent<soundScript>();
        script.GameSound = "tune";
        script.AlarmSound = "alarm";
        object.SetActive(true);
        return script;
    }
    // The cast is to a reference, so any other backend throws std::bad_cast instead of giving a
    // count.
    int Voices() {
        return dynamic_cast<engine::SilentBackend&>(engine.Find<engine::AudioSystem>()->backend()).voiceCount();
    }

    engine::Scene& scene = engine.StartEmptyScene("InitialScreen", 0);
    engine::AudioSource* source = nullptr;
};

TEST_F(soundScriptTest, KeepsOneLoopingPlaybackOfTheGameClip) {
    MakeMusic();
    Frames(600);  // ten seconds, longer than the clip
    EXPECT_EQ(played, Names{"tune loop"});
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(Voices(), 1);
}

TEST_F(soundScriptTest, AlarmFlagSwitchesTheClipAndBack) {
    MakeMusic();
    Frames(30);
    soundScript::ASound = true;
    Frames(300);
    // Two entries after 300 alarm frames mean the alarm started once, not once per frame.
    EXPECT_EQ(played, (Names{"tune loop", "alarm loop"}));
    EXPECT_EQ(source->clip, "alarm");
    EXPECT_EQ(Voices(), 1) << "the game clip stopped";

    soundScript::ASound = false;
    Frames(30);
    EXPECT_EQ(played, (Names{"tune loop", "alarm loop", "tune loop"}));
    EXPECT_EQ(Voices(), 1);
}

TEST_F(soundScriptTest, PlaysAgainWhenSomethingStoppedIt) {
    MakeMusic();
    Frames(2);
    source->Stop();
    Frames(2);
    EXPECT_EQ(played, (Names{"tune loop", "tune loop"}));
    EXPECT_EQ(Voices(), 1);
}

TEST_F(soundScriptTest, WithoutAnAudioSourceItIsAConfigurationFault) {
    MakeMusic(false);
    Frames(3);
    EXPECT_TRUE(played.empty());
    EXPECT_GE(LoggedWith("soundScript, Update: aud is not set"), 1);
}

}  // namespace
