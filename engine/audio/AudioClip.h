// A clip: mono 16-bit PCM at the engine's one sample rate, synthesised once from its recipe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    static constexpr int kSampleRate = 44100;

    std::string name;
    std::vector<int16_t> samples;

    float lengthSeconds() const { return static_cast<float>(samples.size()) / kSampleRate; }
};

}  // namespace engine
