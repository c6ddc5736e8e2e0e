// ExitScript: which exit flags an entry raises and a leaving lowers, by scene index.
#include "game/player/ExitScript.h"

#include "engine/core/ConfigFault.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Collider.h"
#include "game/levels/Level1Manager.h"
#include "game/levels/Level2Manager.h"
#include "game/levels/Level3Manager.h"
#include "game/levels/Level4Manager.h"
#include "game/levels/Level5Manager.h"
#include "game/levels/TutoralManager.h"

namespace {

constexpr int kTutorialIndex = 2;
constexpr int kLevel1Index = 5;
constexpr int kLevel2Index = 12;

} // namespace

void ExitScript::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    const int sceneIndex = engine::SceneManager::activeBuildIndex();
    if (sceneIndex == kTutorialIndex) {
        EnterTutorialExit();
    } else {
        EnterLevelExit(sceneIndex);
    }
}

void ExitScript::OnTriggerExit(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    if (engine::SceneManager::activeBuildIndex() == kTutorialIndex) {
        TutoralManager::IsExitFound = false;
        engine::Require(SecondFlowchart, "SecondFlowchart").SetActive(false);
    }
    // Levels 3 and 4 keep their exit flag once reached.
    Level1Manager::IsExitFound = false;
    Level2Manager::IsExitFound = false;
    Level5Manager::IsExitFound = false;
    engine::Require(GetKeyCanvas, "GetKeyCanvas").SetActive(false);
}

// The dialogue starts on the first entry only; the exit counts once the tutorial allows it.
void ExitScript::EnterTutorialExit() {
    const int32_t before = counter++;
    if (before == 0) engine::Require(SecondFlowchart, "SecondFlowchart").SetActive(true);
    if (TutoralManager::CanEndLevel) TutoralManager::IsExitFound = true;
}

// Levels 3 to 5 need no key, and their flags rise at any exit outside the tutorial; their
// managers clear them when their own level starts.
void ExitScript::EnterLevelExit(int sceneIndex) {
    if (sceneIndex == kLevel1Index) {
        if (Level1Manager::IsKeyFound) {
            Level1Manager::IsExitFound = true;
        } else {
            engine::Require(GetKeyCanvas, "GetKeyCanvas").SetActive(true);
        }
    }
    if (sceneIndex == kLevel2Index) {
        if (Level2Manager::IsKeyFound) {
            Level2Manager::IsExitFound = true;
        } else {
            engine::Require(GetKeyCanvas, "GetKeyCanvas").SetActive(true);
        }
    }
    Level3Manager::IsExitFound = true;
    Level4Manager::IsExitFound = true;
    Level5Manager::IsExitFound = true;
}

TIPTOE_REGISTER(ExitScript) {
    registry.Type<ExitScript>("ExitScript")
        .Field("SecondFlowchart", &ExitScript::SecondFlowchart).Optional()  // only the tutorial has an exit dialogue
        .Field("GetKeyCanvas", &ExitScript::GetKeyCanvas)
        .Field("counter", &ExitScript::counter);
}
