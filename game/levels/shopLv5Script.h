// Level 5's shop: the player walking in raises Level5Manager.IsShopInteracted, and the manager
// starts the shop's dialogue.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class Collider;
}

class shopLv5Script : public engine::Behaviour {
protected:
    void OnTriggerEnter(engine::Collider& other) override;
};
