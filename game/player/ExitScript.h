// The exit's trigger volume: the player walking in raises the running level's exit flag (levels
// 1 and 2 only with the key, else the find-the-key screen shows); in the tutorial it starts the
// exit dialogue. Walking out lowers the flags, but levels 3 and 4 keep theirs.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

class ExitScript : public engine::Behaviour {
protected:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    TIPTOE_REGISTERED(ExitScript);
    engine::GameObject* SecondFlowchart = nullptr;  // the tutorial's exit dialogue, started by activating it
    engine::GameObject* GetKeyCanvas = nullptr;     // "find the key first"
    int32_t counter = 0;                            // tutorial entries so far

    void EnterTutorialExit();
    void EnterLevelExit();
    void EnterKeyedExit(bool keyFound, bool& exitFound);
};
