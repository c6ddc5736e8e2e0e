// ExitScript: which exit flags an entry raises and a leaving lowers, by the level in play.
#include "game/player/ExitScript.h"

#include "engine/core/ConfigFault.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "game/shell/Count.h"
#include "game/shell/LevelFlags.h"
#include "game/shell/SceneCatalogue.h"

void ExitScript::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    if (shell::InLevel(shell::Level::Tutorial)) {
        EnterTutorialExit();
    } else {
        EnterLevelExit();
    }
}

void ExitScript::OnTriggerExit(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    if (shell::InLevel(shell::Level::Tutorial)) {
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
    const int32_t before = shell::PostIncrement(counter);
    if (before == 0) engine::Require(SecondFlowchart, "SecondFlowchart").SetActive(true);
    if (shell::TutoralFlags::CanEndLevel) shell::TutoralFlags::IsExitFound = true;
}

// Levels 3 to 5 need no key, and their flags rise at any exit outside the tutorial; their
// managers clear them when their own level starts.
void ExitScript::EnterLevelExit() {
    if (shell::InLevel(shell::Level::Level1))
        EnterKeyedExit(shell::Level1Flags::IsKeyFound, shell::Level1Flags::IsExitFound);
    if (shell::InLevel(shell::Level::Level2))
        EnterKeyedExit(shell::Level2Flags::IsKeyFound, shell::Level2Flags::IsExitFound);
    shell::Level3Flags::IsExitFound = true;
    shell::Level4Flags::IsExitFound = true;
    shell::Level5Flags::IsExitFound = true;
}

// Without the key the exit only says to find it first.
void ExitScript::EnterKeyedExit(bool keyFound, bool& exitFound) {
    if (keyFound) {
        exitFound = true;
    } else {
        engine::Require(GetKeyCanvas, "GetKeyCanvas").SetActive(true);
    }
}

TIPTOE_REGISTER(ExitScript) {
    registry.Type<ExitScript>("ExitScript")
        .Field("SecondFlowchart", &ExitScript::SecondFlowchart)
        .Optional()  // only the tutorial has an exit dialogue
        .Field("GetKeyCanvas", &ExitScript::GetKeyCanvas)
        .Field("counter", &ExitScript::counter);
}
