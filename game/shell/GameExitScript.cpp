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
    // The back key asks to quit, and on the question answers No.
    if (engine::Input::GetKeyDown("back")) {
        auto& question = engine::Require(ExitCanvas, "ExitCanvas");
        question.SetActive(!question.activeSelf());
    }
}

void GameExitScript::ShowPicture() {
    bool tutorialRan = shell::TutoralFlags::DidGameRun == 1;
    engine::Require(ChildImg, "ChildImg").SetActive(tutorialRan);
    engine::Require(TutorialImg, "TutorialImg").SetActive(!tutorialRan);
}
