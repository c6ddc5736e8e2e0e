// The UI step. At the start of a frame, after input: a press that begins on a button takes
// the pointer for that whole touch (the world does not see it, up to and including the
// release frame) and shows the button pressed while the pointer is over it. A release over
// the button that took the press clicks it, after the frame's Update. None of this waits on
// game time, so buttons work while the time scale is 0.
#pragma once

#include <cstdint>

#include "engine/core/Subsystem.h"

namespace engine {

class Button;
class GameObject;

class UiSystem : public Subsystem {
public:
    explicit UiSystem(Engine& engine);

    void BeginFrame() override;
    void AfterUpdate() override;
    void SceneEnding(Scene& scene) override;

    // Clicks the button on this object at once, as a completed tap would (scenario steps).
    // False when the object has no active, enabled button.
    static bool PressButton(GameObject& object);

private:
    void FollowPress(Scene& scene);
    Button* FindButton(uint64_t objectId) const;
    void Capture(Button& button);
    void Release();

    Engine& m_engine;
    bool m_touchTaken = false;  // the current touch began on a button
    uint64_t m_capturedId = 0;  // object of the button that took it; 0 for none
    uint64_t m_clickedId = 0;   // released over its button this frame: clicks after Update
};

}  // namespace engine
