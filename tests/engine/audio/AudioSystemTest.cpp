// Which backend the AudioSystem picks, and what it does without a sound device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/ScopedEnv.h"

// Starts whole engines with different options and checks which audio backend each one ends up
// with. The driver variable must be set before the engine is built, because the backend is chosen
// during start-up: SDL's dummy driver leads to SDL_mixer, an unknown driver name to the silent
// backend.
TEST(AudioSystem, WindowedRunMixesThroughTheDevice) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    engine::EngineOptions options;
    options.headless = false;
    engine::Engine engine(options);
    EXPECT_STREQ(engine.Find<engine::AudioSystem>()->backend().name(), "SDL_mixer");
}

TEST(AudioSystem, NoDeviceMeansOneLineAndSilence) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    std::vector<std::string> lines;
    // Listening starts before the engine exists, since the line about the missing device is
    // written while it starts.
    int id = engine::Log::AddListener([&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    std::vector<std::string> played;
    engine::Audio::SetPlayListener([&](const std::string& clip, bool) { played.push_back(clip); });
    {
        // The inner block destroys the engine before the listeners are removed, so shutdown
        // messages are collected too.
        engine::EngineOptions options;
        options.headless = false;
        engine::Engine engine(options);
        EXPECT_STREQ(engine.Find<engine::AudioSystem>()->backend().name(), "silent");
        engine::Audio::PlayOneShot("tick");
    }
    engine::Audio::SetPlayListener({});
    engine::Log::RemoveListener(id);
    std::vector<std::string> audioLines;
    for (auto& line : lines) {
        // Other parts of the engine may log as well; just the lines that begin with "audio:" are
        // counted.
        if (line.rfind("audio:", 0) == 0) audioLines.push_back(line);
    }
    ASSERT_EQ(audioLines.size(), 1u);
    EXPECT_NE(audioLines[0].find("no sound device"), std::string::npos) << audioLines[0];
    // The game goes on, and what it plays is still heard by the listener.
    EXPECT_EQ(played, std::vector<std::string>{"tick"});
}

TEST(AudioSystem, StartsMutedWhenTheOptionsSaySo) {
    engine::EngineOptions options;
    options.muted = true;
    engine::Engine engine(options);
    EXPECT_TRUE(engine::Audio::muted());
    // The option sets the starting value and does not lock it.
    engine::Audio::ToggleMute();
    EXPECT_FALSE(engine::Audio::muted());
}
