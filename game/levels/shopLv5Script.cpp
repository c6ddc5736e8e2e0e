// shopLv5Script: only the player opens the shop.
#include "game/levels/shopLv5Script.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "game/shell/LevelFlags.h"

// Raises a static flag on the player's entry and never lowers it here, so repeated entries change
// nothing until other code clears it.
void shopLv5Script::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().CompareTag("Player")) shell::Level5Flags::IsShopInteracted = true;
}

TIPTOE_REGISTER(shopLv5Script) { registry.Type<shopLv5Script>("shopLv5Script"); }
