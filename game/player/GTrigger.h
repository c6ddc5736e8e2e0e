// A halt point on the player's path: the player walking in stops (keeping its path) and a
// dialogue starts; the dialogue lets the player walk on through ResumePath. Every entry halts.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

class GTrigger : public engine::Behaviour {
protected:
    void OnTriggerEnter(engine::Collider& other) override;

public:
    engine::GameObject* Flowchart1 = nullptr;  // the dialogue, started by activating it
    engine::GameObject* Player = nullptr;      // whose agent and animation ResumePath addresses

private:
    TIPTOE_REGISTERED(GTrigger);
    // Called by the dialogue's flowchart.
    void ResumePath();
};
