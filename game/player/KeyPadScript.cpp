// KeyPadScript: typing, the exact comparison, and the win scene of each keypad level.
#include "game/player/KeyPadScript.h"

#include "engine/core/ConfigFault.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Text.h"
#include "game/shell/SceneCatalogue.h"

// Each digit handler goes through Type, which only appends to KeyCodeEntered; Update copies that
// string to the screen every frame, so no handler touches the text itself. Enter compares the same
// string with RealKeyCode and either shows WrongInput or goes on to LoadWinScene.
void KeyPadScript::On1Pressed() { Type('1'); }
void KeyPadScript::On2Pressed() { Type('2'); }
void KeyPadScript::On3Pressed() { Type('3'); }
void KeyPadScript::On4Pressed() { Type('4'); }
void KeyPadScript::On5Pressed() { Type('5'); }
void KeyPadScript::On6Pressed() { Type('6'); }
void KeyPadScript::On7Pressed() { Type('7'); }
void KeyPadScript::On8Pressed() { Type('8'); }
void KeyPadScript::On9Pressed() { Type('9'); }
void KeyPadScript::On0Pressed() { Type('0'); }

// Nothing else here hides the message: after a wrong code it stays up while more digits are typed.
void KeyPadScript::OnClearPressed() {
    KeyCodeEntered.clear();
    engine::Require(WrongInput, "WrongInput").SetActive(false);
}

// A wrong code keeps what was typed: later digits add to it until Clear.
void KeyPadScript::OnEnterPressed() {
    // Compared as text, so length and leading zeros count: for the code "042", both "42" and
    // "0042" are wrong.
    if (KeyCodeEntered != RealKeyCode) {
        engine::Require(WrongInput, "WrongInput").SetActive(true);
        return;
    }
    engine::Log::Info("Win");
    LoadWinScene();
}

// Drops whatever the registered KeyCodeEntered field was set to, so typing begins from an empty
// entry.
void KeyPadScript::Start() { KeyCodeEntered.clear(); }

void KeyPadScript::Update() { engine::Require(KeyPadText, "KeyPadText").text = KeyCodeEntered; }

void KeyPadScript::Type(char digit) { KeyCodeEntered.push_back(digit); }

// Each Enter with the right code asks again; the level keeps running until the load lands.
void KeyPadScript::LoadWinScene() {
    // With no current level, or one that is not won at a keypad, nothing loads, although Enter has
    // already logged the win.
    const shell::LevelScenes* level = shell::CurrentLevel();
    if (level && level->wonAtKeypad) engine::SceneManager::LoadSceneAsync(level->winScene);
}

TIPTOE_REGISTER(KeyPadScript) {
    registry.Type<KeyPadScript>("KeyPadScript")
        .Field("RealKeyCode", &KeyPadScript::RealKeyCode)
        .Field("KeyCodeEntered", &KeyPadScript::KeyCodeEntered)
        .Field("WrongInput", &KeyPadScript::WrongInput)
        .Field("KeyPadText", &KeyPadScript::KeyPadText)
        .Operation("On1Pressed", &KeyPadScript::On1Pressed)
        .Operation("On2Pressed", &KeyPadScript::On2Pressed)
        .Operation("On3Pressed", &KeyPadScript::On3Pressed)
        .Operation("On4Pressed", &KeyPadScript::On4Pressed)
        .Operation("On5Pressed", &KeyPadScript::On5Pressed)
        .Operation("On6Pressed", &KeyPadScript::On6Pressed)
        .Operation("On7Pressed", &KeyPadScript::On7Pressed)
        .Operation("On8Pressed", &KeyPadScript::On8Pressed)
        .Operation("On9Pressed", &KeyPadScript::On9Pressed)
        .Operation("On0Pressed", &KeyPadScript::On0Pressed)
        .Operation("OnClearPressed", &KeyPadScript::OnClearPressed)
        .Operation("OnEnterPressed", &KeyPadScript::OnEnterPressed);
}
