// KeyScript: every pickup sets both levels' key flags; the tutorial's only in the tutorial.
#include "game/player/KeyScript.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ConfigFault.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Collider.h"
#include "game/levels/Level1Manager.h"
#include "game/levels/Level2Manager.h"
#include "game/levels/TutoralManager.h"

namespace {

constexpr int kTutorialIndex = 2;

} // namespace

void KeyScript::Start() { aud = GetComponent<engine::AudioSource>(); }

void KeyScript::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    engine::Require(aud, "aud").PlayOneShot(TongSOund);
    if (engine::SceneManager::activeBuildIndex() == kTutorialIndex) TutoralManager::IsKeyFound = true;
    Level1Manager::IsKeyFound = true;
    Level2Manager::IsKeyFound = true;
}

TIPTOE_REGISTER(KeyScript) {
    registry.Type<KeyScript>("KeyScript")
        .Field("TongSOund", &KeyScript::TongSOund)
        .Field("aud", &KeyScript::aud);
}
