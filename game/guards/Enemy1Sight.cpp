// Enemy1Sight: the seven-ray fan and the trigger volume, reacting by scene index.
#include "game/guards/Enemy1Sight.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Collider.h"
#include "game/guards/SightAlert.h"
#include "game/guards/SightFan.h"
#include "game/levels/TutoralManager.h"

TIPTOE_REGISTER(Enemy1Sight) {
    registry.Type<Enemy1Sight>("Enemy1Sight")
        .Field("Height", &Enemy1Sight::Height)
        .Field("SightDist", &Enemy1Sight::SightDist);
}

void Enemy1Sight::Start() {
    SightDist = 5.0f;
}

void Enemy1Sight::Update() {
    guards::CastSightFan(transform(), Height, SightDist, [this](int) { SawPlayer(); });
}

void Enemy1Sight::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().CompareTag("Player")) SawPlayer();
}

// Every ray and the trigger volume know level 1 by the same index, 5, so a player in plain
// view is caught on either half of the fan.
void Enemy1Sight::SawPlayer() {
    engine::Log::Debug("Hit The Player");
    switch (engine::SceneManager::activeBuildIndex()) {
    case 2:
        if (!TutoralManager::CanEndLevel) TutoralManager::IsTellAbouEnemy = true;
        break;
    case 5: Lose("LostScreenLv1"); break;
    case 12: Lose("LostScreenLv2"); break;
    case 16: Lose("LostScreenLv3"); break;
    case 26: Lose("LostScreenLv4"); break;
    case 31: Lose("LostScreenLv5"); break;
    default: break;
    }
}

// The load is asked for at once; the guard's alert holds it back for a beat.
void Enemy1Sight::Lose(const char* lostScene) {
    engine::SceneManager::LoadSceneAsync(lostScene);
    if (auto* alert = GetComponent<SightAlert>()) alert->Raise();
}
