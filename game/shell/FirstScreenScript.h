// The first screen's way on: a new player goes into the tutorial, everyone else to the start
// menu.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "game/shell/SceneScript.h"

class FirstScreenScript : public engine::Behaviour {
public:
    void GoOn();

public:
    SceneScript* Menu = nullptr;  // ticks and loads, as every menu button does
    std::string TutorialScene;    // where a new player is led: the tutorial's loading scene
};
