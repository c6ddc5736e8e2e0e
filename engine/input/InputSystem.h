// The input step of the frame: applies what arrived since the last frame, before anything
// else of the frame runs.
#pragma once

#include "engine/core/Subsystem.h"

namespace engine {

class InputSystem : public Subsystem {
public:
    explicit InputSystem(Engine& engine);
    void BeginFrame() override;

private:
    Engine& m_engine;
};

}  // namespace engine
