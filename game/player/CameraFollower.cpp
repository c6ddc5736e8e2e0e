// CameraFollower: the camera jumps to the player plus its offset every frame it runs.
#include "game/player/CameraFollower.h"

#include "engine/core/ConfigFault.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

void CameraFollower::Start() {}

void CameraFollower::Update() {
    transform().SetPosition(Offset + engine::Require(Player, "Player").transform().position());
}

TIPTOE_REGISTER(CameraFollower) {
    registry.Type<CameraFollower>("CameraFollower")
        .Field("Offset", &CameraFollower::Offset)
        .Field("Player", &CameraFollower::Player);
}
