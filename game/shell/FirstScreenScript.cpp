// The first screen leads a new player into the tutorial.
#include "game/shell/FirstScreenScript.h"

#include "engine/core/ConfigFault.h"
#include "engine/core/Registry.h"
#include "game/shell/Progress.h"

TIPTOE_REGISTER(FirstScreenScript) {
    registry.Type<FirstScreenScript>("FirstScreenScript")
        .Field("Menu", &FirstScreenScript::Menu)
        .Field("TutorialScene", &FirstScreenScript::TutorialScene)
        .Operation("GoOn", &FirstScreenScript::GoOn);
}

// Once in the tutorial, or once any level has started, the first screen opens the start menu.
void FirstScreenScript::GoOn() {
    auto& menu = engine::Require(Menu, "Menu");
    if (shell::IsNewPlayer()) menu.GameRestartRound(TutorialScene);
    else menu.GotoMainMenu();
}
