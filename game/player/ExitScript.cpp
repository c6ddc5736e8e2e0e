// ExitScript: which exit flags an entry raises and a leaving lowers, by scene index.
#include "game/player/ExitScript.h"

#include "engine/core/ConfigFault.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Collider.h"
#include "game/shell/LevelFlags.h"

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
        shell::TutoralFlags::IsExitFound = false;
        engine::Require(SecondFlowchart, "SecondFlowchart").SetActive(false);
    }
    // Levels 3 and 4 keep their exit flag once reached.
    shell::Level1Flags::IsExitFound = false;
    shell::Level2Flags::IsExitFound = false;
    shell::Level5Flags::IsExitFound = false;
    engine::Require(GetKeyCanvas, "GetKeyCanvas").SetActive(false);
}

// The dialogue starts on the first entry only; the exit counts once the tutorial allows it.
void ExitScript::EnterTutorialExit() {
    const int32_t before = counter++;
    if (before == 0) engine::Require(SecondFlowchart, "SecondFlowchart").SetActive(true);
    if (shell::TutoralFlags::CanEndLevel) shell::TutoralFlags::IsExitFound = true;
}

// Levels 3 to 5 need no key, and their flags rise at any exit outside the tutorial; their
// managers clear them when their own level starts.
void ExitScript::EnterLevelExit(int sceneIndex) {
    if (sceneIndex == kLevel1Index) {
        if (shell::Level1Flags::IsKeyFound) {
            shell::Level1Flags::IsExitFound = true;
        } else {
            engine::Require(GetKeyCanvas, "GetKeyCanvas").SetActive(true);
        }
    }
    if (sceneIndex == kLevel2Index) {
        if (shell::Level2Flags::IsKeyFound) {
            shell::Level2Flags::IsExitFound = true;
        } else {
            engine::Require(GetKeyCanvas, "GetKeyCanvas").SetActive(true);
        }
    }
    shell::Level3Flags::IsExitFound = true;
    shell::Level4Flags::IsExitFound = true;
    shell::Level5Flags::IsExitFound = true;
}

TIPTOE_REGISTER(ExitScript) {
    registry.Type<ExitScript>("ExitScript")
        .Field("SecondFlowchart", &ExitScript::SecondFlowchart).Optional()  // only the tutorial has an exit dialogue
        .Field("GetKeyCanvas", &ExitScript::GetKeyCanvas)
        .Field("counter", &ExitScript::counter);
}
