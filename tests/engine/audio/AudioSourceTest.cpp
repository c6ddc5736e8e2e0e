// AudioSource on the silent backend: what plays, how long, and what the play listener hears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/SilentBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"

using engine::AudioSource;

namespace {

// Plays clips through AudioSource components and the static Audio calls in a headless engine, and
// checks the outcome from two sides. The play listener fills played with what was asked to sound,
// while the silent backend's voice count tells what is sounding at that moment. The two differ on
// purpose: a loop is reported once however long it runs, and repeated one-shots are reported each
// time but share a voice. Voices run out as frames pass, so tests about clip length must run
// frames.
constexpr float kFrame = 1.0f / 60.0f;

// A headless engine with an empty scene; played holds "clip" or "clip loop" per playback.
class AudioSourceTest : public ::testing::Test {
protected:
    AudioSourceTest() {
        // The listeners are set through static calls and capture this fixture, so the destructor
        // has to take them off again. The engine member already exists by now, so log lines from
        // its start-up are not in logged.
        engine::Audio::SetPlayListener(
            [this](const std::string& clip, bool loop) { played.push_back(loop ? clip + " loop" : clip); });
        m_logId =
            engine::Log::AddListener([this](engine::LogLevel, const std::string& line) { logged.push_back(line); });
    }
    ~AudioSourceTest() override {
        // Runs before the members are destroyed. The vectors go before the engine does, so a
        // listener left in place could write to a dead vector during engine shutdown.
        engine::Audio::SetPlayListener({});
        engine::Log::RemoveListener(m_logId);
    }

    // A source set up before its object wakes, as a scene file would.
    AudioSource& MakeSource(const std::string& clip, bool loop, bool playOnEnable = true) {
        auto& object = scene.CreateObject("Radio");
        // Kept inactive while the fields are filled in; otherwise the source would be enabled with
        // no clip chosen and playOnEnable would come too late.
        object.SetActive(false);
        auto& source = object.AddComponent<AudioSource>();
        source.clip = clip;
        source.loop = loop;
        source.playOnEnable = playOnEnable;
        object.SetActive(true);
        return source;
    }

    void RunSeconds(float seconds) {
        // Runs whole frames until the sum reaches the wanted time, so it can run over by up to a
        // frame: 0.51 s takes 31 frames.
        for (float t = 0; t < seconds; t += kFrame) engine.RunFrame(kFrame);
    }

    engine::SilentBackend& silent() {
        // The reference cast throws std::bad_cast if the engine picked another backend, so a wrong
        // set-up fails the test at once.
        return dynamic_cast<engine::SilentBackend&>(engine.Find<engine::AudioSystem>()->backend());
    }

    // Declared first because scene is made from it, and destroyed last of these members.
    engine::Engine engine;
    engine::Scene& scene = engine.StartEmptyScene();
    std::vector<std::string> played;
    std::vector<std::string> logged;

private:
    int m_logId = 0;
};

using Played = std::vector<std::string>;

}  // namespace

TEST_F(AudioSourceTest, HeadlessEngineUsesTheSilentBackend) {
    auto* system = engine.Find<engine::AudioSystem>();
    ASSERT_NE(system, nullptr);
    EXPECT_STREQ(system->backend().name(), "silent");
}

TEST_F(AudioSourceTest, LoopPlaysWhileEnabledAndCountsOnceWhenItStarts) {
    AudioSource& source = MakeSource("clock", true);
    RunSeconds(2.5f);  // the clock clip is one second long
    // The clip has come round twice by now, yet there is one entry: the listener hears starts, not
    // rounds.
    EXPECT_EQ(played, Played({"clock loop"}));
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(silent().voiceCount(), 1);

    source.SetEnabled(false);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(silent().voiceCount(), 0);

    source.SetEnabled(true);
    RunSeconds(1.5f);
    // Enabling the source again starts a new playback, which is why a second entry appears.
    EXPECT_EQ(played, Played({"clock loop", "clock loop"}));
    EXPECT_EQ(silent().voiceCount(), 1);
}

TEST_F(AudioSourceTest, HiddenObjectStopsItsLoop) {
    AudioSource& source = MakeSource("clock", true);
    source.gameObject().SetActive(false);
    RunSeconds(0.5f);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(silent().voiceCount(), 0);
}

TEST_F(AudioSourceTest, PlayOnALoopingSourceKeepsItsOnePlayback) {
    AudioSource& source = MakeSource("clock", true, false);
    EXPECT_TRUE(played.empty());
    for (int i = 0; i < 5; ++i) {
        // The first call starts the loop; the other four find it playing and neither restart nor
        // report it.
        source.Play();
        engine.RunFrame(kFrame);
    }
    EXPECT_EQ(played, Played({"clock loop"}));
    EXPECT_EQ(silent().voiceCount(), 1);
}

TEST_F(AudioSourceTest, OnePassClipEndsAfterItsLengthWhateverTheTimeScale) {
    // At scale 0 game time stands still but the clip must still end, so playback goes by the
    // unscaled frame time.
    for (float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        engine::Time::SetTimeScale(scale);
        AudioSource& source = MakeSource("chime", false);
        float length = engine.Find<engine::AudioSystem>()->Clip("chime")->lengthSeconds();
        RunSeconds(length * 0.5f);
        EXPECT_TRUE(source.isPlaying());
        // The extra 0.1 s carries the run safely past the end despite whole frames and float
        // rounding.
        RunSeconds(length * 0.5f + 0.1f);
        EXPECT_FALSE(source.isPlaying());
        EXPECT_EQ(silent().voiceCount(), 0);
    }
    engine::Time::SetTimeScale(1.0f);
    EXPECT_EQ(played, Played({"chime", "chime"}));
}

TEST_F(AudioSourceTest, OneShotSoundsOnTopAndOutlivesStop) {
    AudioSource& source = MakeSource("clock", true);
    source.PlayOneShot("chime");
    EXPECT_EQ(played, Played({"clock loop", "chime"}));
    EXPECT_EQ(silent().voiceCount(), 2);

    // Stop ends the source's own loop and leaves the one-shot, so the count drops from 2 to 1.
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(silent().voiceCount(), 1);

    // Hiding the object (a picked-up key) lets the one-shot ring out.
    source.gameObject().SetActive(false);
    engine.RunFrame(kFrame);
    EXPECT_EQ(silent().voiceCount(), 1);
}

TEST_F(AudioSourceTest, OneShotEveryFrameIsHeardEachTimeButMixedOnce) {
    AudioSource& source = MakeSource("", false);
    float length = engine.Find<engine::AudioSystem>()->Clip("chime")->lengthSeconds();
    // A clip of one second gives about 60 + 30 = 90 calls, so the one-shot also has to start
    // afresh after its first playback ends.
    int frames = static_cast<int>(length / kFrame) + 30;  // past the first playback's end
    for (int i = 0; i < frames; ++i) {
        source.PlayOneShot("chime");
        // Checked before the frame runs: a call while the same clip is still sounding must not add
        // a second voice.
        ASSERT_EQ(silent().voiceCount(), 1) << "frame " << i;
        engine.RunFrame(kFrame);
    }
    EXPECT_EQ(played.size(), static_cast<size_t>(frames));
}

TEST_F(AudioSourceTest, SwitchingTheClipOfAPlayingLoopRestartsIt) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*set)(AudioSource&);
    };
    const Case cases[] = {
        {"through the field", [](AudioSource& s) { s.clip = "music"; }},
        {"through the registry",
         [](AudioSource& s) {
             struct NoRefs : engine::RefResolver {
                 engine::GameObject* FindObject(std::string_view) override { return nullptr; }
             } none;
             s.typeInfo()->FindField("clip")->set(s, engine::Json("music"), none);
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        played.clear();
        AudioSource& source = MakeSource("clock", true);
        engine.RunFrame(kFrame);
        c.set(source);
        // The source picks up a changed clip during the frame, which is what lets a bare
        // assignment to the field work without a call to SetClip.
        engine.RunFrame(kFrame);
        EXPECT_EQ(played, Played({"clock loop", "music loop"}));
        EXPECT_TRUE(source.isPlaying());
        EXPECT_EQ(silent().voiceCount(), 1);
        Destroy(&source.gameObject());
        // Destroying the object must also free its voice by the end of the next frame, so the
        // following case starts from silence.
        engine.RunFrame(kFrame);
        EXPECT_EQ(silent().voiceCount(), 0);
    }
}

TEST_F(AudioSourceTest, SettingTheClipOfAQuietSourceDoesNotPlayIt) {
    AudioSource& source = MakeSource("clock", true, false);
    // Changing the clip restarts a playing source only; this one was made with playOnEnable off
    // and has not been started.
    source.SetClip("music");
    engine.RunFrame(kFrame);
    EXPECT_TRUE(played.empty());
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, DisabledSourcePlaysNothing) {
    AudioSource& source = MakeSource("clock", true, false);
    source.SetEnabled(false);
    source.Play();
    source.PlayOneShot("chime");
    // A disabled source does not even report to the listener, for Play as well as PlayOneShot.
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(silent().voiceCount(), 0);
}

TEST_F(AudioSourceTest, RefusedClipNameLogsAndPlaysNothing) {
    AudioSource& source = MakeSource("../../etc/passwd", false);
    source.PlayOneShot("sub/tick");
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(silent().voiceCount(), 0);
    int refusals = 0;
    for (auto& line : logged) refusals += line.find("refused clip name") != std::string::npos ? 1 : 0;
    // One refusal comes from the source waking up with playOnEnable, the other from the one-shot.
    EXPECT_EQ(refusals, 2);
}

TEST_F(AudioSourceTest, UiTickNeedsNoSourceAndMuteKeepsCounting) {
    engine::Audio::PlayOneShot("tick");
    EXPECT_FALSE(engine::Audio::muted());
    engine::Audio::ToggleMute();
    EXPECT_TRUE(engine::Audio::muted());
    EXPECT_TRUE(silent().muted());
    RunSeconds(0.2f);  // the first tick has played out
    engine::Audio::PlayOneShot("tick");
    // The second tick was played while muted and is still reported: mute silences the output, not
    // the listener.
    EXPECT_EQ(played, Played({"tick", "tick"}));
    engine::Audio::ToggleMute();
    EXPECT_FALSE(silent().muted());
}
