// Enemy2Sight: the seven-ray fan and the trigger volume, always ending in "LostScreen".
#include "game/guards/Enemy2Sight.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Collider.h"
#include "game/guards/SightAlert.h"
#include "game/guards/SightFan.h"

// Two detectors, the ray fan cast each frame and the trigger volume, feed SawPlayer, which asks
// for the lost scene and then raises the guard's alert.
TIPTOE_REGISTER(Enemy2Sight) {
    registry.Type<Enemy2Sight>("Enemy2Sight")
        .Field("Height", &Enemy2Sight::Height)
        .Field("SightDist", &Enemy2Sight::SightDist);
}

void Enemy2Sight::Update() {
    guards::CastSightFan(transform(), Height, SightDist, [this](int) { SawPlayer(); });
}

void Enemy2Sight::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().CompareTag("Player")) SawPlayer();
}

void Enemy2Sight::SawPlayer() {
    engine::Log::Debug("Hit The Player");
    engine::SceneManager::LoadSceneAsync("LostScreen");
    // The alert is optional; without it the load goes ahead unheld. Raise acts only once, so
    // repeated sightings do not restart it.
    if (auto* alert = GetComponent<SightAlert>()) alert->Raise();
}
