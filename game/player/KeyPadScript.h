// The keypad screen: digit buttons append to the entered code, Enter compares it with the
// level's code, and the right one loads the level's win scene. It works at time scale 0.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class KeyPadScript : public engine::Behaviour {
public:
    void On1Pressed();
    void On2Pressed();
    void On3Pressed();
    void On4Pressed();
    void On5Pressed();
    void On6Pressed();
    void On7Pressed();
    void On8Pressed();
    void On9Pressed();
    void On0Pressed();
    // Empties the entry and hides the wrong-code message.
    void OnClearPressed();
    void OnEnterPressed();

protected:
    void Start() override;
    void Update() override;

public:
    std::string RealKeyCode;                   // the level's code; only digits can be typed
    std::string KeyCodeEntered;                // digits in typing order, unbounded
    engine::GameObject* WrongInput = nullptr;  // wrong-code message
    engine::Text* KeyPadText = nullptr;        // shows the entry as typed

private:
    TIPTOE_REGISTERED(KeyPadScript);
    void Type(char digit);
    void LoadWinScene();
};
