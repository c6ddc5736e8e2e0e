// The input step: SDL events (with a window), then the queue into this frame's state.
#include "engine/input/InputSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace engine {

TIPTOE_SUBSYSTEM(InputSystem, order::kInput);

// A new engine starts with nothing held, like its clock; a window made before it keeps its size.
InputSystem::InputSystem(Engine& engine) : m_engine(engine) {
    glm::vec2 screen = Input::screenSize();
    Input::Reset();
    Input::SetScreenSize(screen);
}

void InputSystem::BeginFrame() {
    if (!m_engine.options().headless) Input::PollSdlEvents();
    Input::BeginFrame(Time::unscaledDeltaTime());
}

}  // namespace engine
