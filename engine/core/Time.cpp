// Frame time bookkeeping and the physics step debt.
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Time::SetTimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0) scale = 0;
    bool changed = scale != s.timeScale;
    s.timeScale = scale;
    if (changed && s.scaleListener) s.scaleListener(scale);
}

int Time::BeginFrame(float frameTime) {
    frameTime = std::clamp(frameTime, 0.0f, kMaxFrameTime);
    s.unscaledDeltaTime = frameTime;
    s.deltaTime = frameTime * s.timeScale;
    s.unscaledTime += frameTime;
    s.time += s.deltaTime;
    s.physicsDebt += s.deltaTime;
    // A hair of slack so 0.02 s of debt built from float frames still makes a step.
    int steps = static_cast<int>(std::floor((s.physicsDebt + 1e-7) / kFixedStep));
    s.physicsDebt = std::max(0.0, s.physicsDebt - steps * double(kFixedStep));
    return steps;
}

}  // namespace engine
