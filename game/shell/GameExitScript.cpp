// Quit confirmation on the back key.
#include "game/shell/GameExitScript.h"

#include "engine/core/ConfigFault.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "game/shell/LevelFlags.h"

TIPTOE_REGISTER(GameExitScript) {
    registry.Type<GameExitScript>("GameExitScript")
        .Field("ExitCanvas", &GameExitScript::ExitCanvas)
        .Field("TutorialImg", &GameExitScript::TutorialImg)
        .Field("ChildImg", &GameExitScript::ChildImg)
        .Operation("YesExitPressed", &GameExitScript::YesExitPressed)
        .Operation("NoExitPressed", &GameExitScript::NoExitPressed);
}

void GameExitScript::YesExitPressed() { engine::Quit(); }

void GameExitScript::NoExitPressed() { engine::Require(ExitCanvas, "ExitCanvas").SetActive(false); }

// The back key only asks; nothing quits before Yes.
void GameExitScript::Update() {
    ShowPicture();
    if (engine::Input::GetKeyDown("back")) engine::Require(ExitCanvas, "ExitCanvas").SetActive(true);
}

void GameExitScript::ShowPicture() {
    bool tutorialRan = shell::TutoralFlags::DidGameRun == 1;
    engine::Require(ChildImg, "ChildImg").SetActive(tutorialRan);
    engine::Require(TutorialImg, "TutorialImg").SetActive(!tutorialRan);
}
