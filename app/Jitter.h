// Human slack for a scenario's taps and presses (--jitter SEED): each lands up to 0.6 s later
// than written and up to 0.4 world units (world and object taps) or 12 reference pixels
// (screen taps, buttons) off its target, drawn from a std::mt19937 so a seed replays the same
// slack on the same build.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

#include <glm/vec2.hpp>

namespace app {

struct TapSlack {
    double late = 0;      // seconds after the step is reached
    glm::vec2 offset{0};  // within the unit disc; scaled by the target's kind
};

class Jitter {
public:
    static constexpr double kMaxLate = 0.6;
    static constexpr float kMaxWorld = 0.4f;
    static constexpr float kMaxReferencePixels = 12;

    explicit Jitter(uint32_t seed) : m_random(seed) {}

    // Three draws per tap whatever its target, so one step's kind never shifts the next's slack.
    TapSlack Next() {
        TapSlack slack;
        slack.late = std::uniform_real_distribution<double>(0, kMaxLate)(m_random);
        float angle = std::uniform_real_distribution<float>(0, 6.2831853f)(m_random);
        float radius = std::sqrt(std::uniform_real_distribution<float>(0, 1)(m_random));  // even over the disc
        slack.offset = radius * glm::vec2(std::cos(angle), std::sin(angle));
        return slack;
    }

private:
    std::mt19937 m_random;
};

}  // namespace app
