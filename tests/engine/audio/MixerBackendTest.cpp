// The SDL_mixer backend on SDL's dummy audio driver.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/ClipLibrary.h"
#include "engine/audio/MixerBackend.h"
#include "tests/engine/audio/ScopedEnv.h"

// Opens the mixer on the dummy driver and follows voice ids through Start, IsSounding and Stop,
// first with a stale id and then with every channel taken. The environment variable has to be set
// before Open, so each test declares it first. Where Open gives no mixer the test is skipped, not
// failed. Start answers 0 when it has no voice to give.
TEST(MixerBackend, VoicesStartStopAndStaleIdsTouchNothing) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    std::string error;
    auto mixer = engine::MixerBackend::Open(error);
    if (!mixer) GTEST_SKIP() << "no audio driver here: " << error;
    engine::ClipLibrary clips(TIPTOE_ASSET_DIR "/audio");
    const engine::AudioClip* clock = clips.Get("clock");
    ASSERT_NE(clock, nullptr);

    engine::VoiceId first = mixer->Start(*clock, true, 0.5f);
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(mixer->IsSounding(first));
    mixer->Stop(first);
    EXPECT_FALSE(mixer->IsSounding(first));

    // The next voice may take the same channel; the old id must not reach it.
    engine::VoiceId second = mixer->Start(*clock, true, 0.5f);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    mixer->Stop(first);
    EXPECT_TRUE(mixer->IsSounding(second));
    mixer->SetMuted(true);
    // Muting does not end a voice: it still counts as sounding.
    EXPECT_TRUE(mixer->IsSounding(second));
}

TEST(MixerBackend, EveryChannelBusyRefusesTheNextVoice) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    std::string error;
    auto mixer = engine::MixerBackend::Open(error);
    if (!mixer) GTEST_SKIP() << "no audio driver here: " << error;
    engine::ClipLibrary clips(TIPTOE_ASSET_DIR "/audio");
    const engine::AudioClip* clock = clips.Get("clock");
    ASSERT_NE(clock, nullptr);
    // Takes kChannels voices without stopping one, so the Start after the loop finds no channel
    // free.
    for (int i = 0; i < engine::MixerBackend::kChannels; ++i) ASSERT_NE(mixer->Start(*clock, true, 1.0f), 0u) << i;
    EXPECT_EQ(mixer->Start(*clock, true, 1.0f), 0u);
}
