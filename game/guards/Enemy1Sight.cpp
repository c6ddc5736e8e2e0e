// Enemy1Sight: the seven-ray fan and the trigger volume, reacting by scene index.
#include "game/guards/Enemy1Sight.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Collider.h"
#include "game/guards/SightAlert.h"
#include "game/guards/SightFan.h"
#include "game/shell/LevelFlags.h"
#include "game/shell/SceneCatalogue.h"

TIPTOE_REGISTER(Enemy1Sight) {
    registry.Type<Enemy1Sight>("Enemy1Sight")
        .Field("Height", &Enemy1Sight::Height)
        .Field("SightDist", &Enemy1Sight::SightDist);
}

void Enemy1Sight::Start() { SightDist = 5.0f; }

void Enemy1Sight::Update() {
    guards::CastSightFan(transform(), Height, SightDist, [this](int) { SawPlayer(); });
}

void Enemy1Sight::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().CompareTag("Player")) SawPlayer();
}

// Every ray and the trigger volume look the level up alike, so a player in plain view is
// caught on either half of the fan.
void Enemy1Sight::SawPlayer() {
    engine::Log::Debug("Hit The Player");
    const shell::LevelScenes* level = shell::CurrentLevel();
    if (!level) return;
    if (level->level == shell::Level::Tutorial) {
        if (!shell::TutoralFlags::CanEndLevel) shell::TutoralFlags::IsTellAbouEnemy = true;
        return;
    }
    Lose(level->lostScene);
}

// The load is asked for at once; the guard's alert holds it back for a beat.
void Enemy1Sight::Lose(const char* lostScene) {
    engine::SceneManager::LoadSceneAsync(lostScene);
    if (auto* alert = GetComponent<SightAlert>()) alert->Raise();
}
