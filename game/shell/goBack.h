// The back key returns to the start menu (win, lost and level screens).
#pragma once

#include "engine/core/Component.h"

class goBack : public engine::Behaviour {
protected:
    void Update() override;
};
