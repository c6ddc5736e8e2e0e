// The start menu's quit confirmation: the back key shows it, its buttons quit or close it.
// It also picks the picture beside it by whether the tutorial has run in this session.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class GameExitScript : public engine::Behaviour {
public:
    void YesExitPressed();
    void NoExitPressed();

protected:
    void Update() override;

public:
    engine::GameObject* ExitCanvas = nullptr;   // the quit confirmation
    engine::GameObject* TutorialImg = nullptr;  // shown until a tutorial has started
    engine::GameObject* ChildImg = nullptr;     // shown once a tutorial has started

private:
    void ShowPicture();
};
