// A bridge's trigger volume: while the player stands in it both bridge parts show Mat1, and
// Mat2 once the player has left. Anyone else crossing changes nothing.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

class ChangeMat : public engine::Behaviour {
protected:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

public:
    std::string Mat1;                           // while the player is on the bridge
    std::string Mat2;                           // after the player has left it
    engine::GameObject* BridgePart1 = nullptr;  // each carries a MeshRenderer
    engine::GameObject* BridgePart2 = nullptr;

private:
    void Paint(const std::string& material, const char* materialName);
};
