// A level's win screen opens the next level in the level selection. Levels store their number
// only when they start, so without this a player who won and went to the main menu would find
// the level just earned still locked.
#pragma once

#include "engine/core/Component.h"

class UnlockNextLevel : public engine::Behaviour {
protected:
    void Start() override;
};
