// Game time: the frame's scaled and unscaled durations, the time scale, the frame number.
#pragma once

#include <cstdint>

namespace engine {
namespace detail {
struct TimeState {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    double time = 0;
    double unscaledTime = 0;
    float timeScale = 1;
    int64_t frameCount = 0;
    double physicsDebt = 0;
    void (*scaleListener)(float) = nullptr;
};
}  // namespace detail

class Time {
public:
    static constexpr float kFixedStep = 0.02f;
    static constexpr float kMaxFrameTime = 1.0f / 3.0f;

    // Frame time × time scale; frame time is capped at kMaxFrameTime.
    static float deltaTime() { return s.deltaTime; }
    static float unscaledDeltaTime() { return s.unscaledDeltaTime; }
    static float fixedDeltaTime() { return kFixedStep; }
    // Scaled seconds since the application started; routines wait on this clock.
    static double time() { return s.time; }
    static double unscaledTime() { return s.unscaledTime; }
    static float timeScale() { return s.timeScale; }
    static void SetTimeScale(float scale);
    // Frames since the application started.
    static int64_t frameCount() { return s.frameCount; }

    // Engine side: start a frame of frameTime real seconds; returns the physics steps owed.
    static int BeginFrame(float frameTime);
    static void EndFrame() { ++s.frameCount; }
    static void Reset() { s = State{}; }

    // Called whenever the time scale changes (the trace records it).
    using ScaleListener = void (*)(float);
    static void SetScaleListener(ScaleListener listener) { s.scaleListener = listener; }

private:
    using State = detail::TimeState;
    static inline State s{};
};

}  // namespace engine
