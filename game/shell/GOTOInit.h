// The back key returns to the first screen.
#pragma once

#include "engine/core/Component.h"

class GOTOInit : public engine::Behaviour {
protected:
    void Update() override;
};
