// A guard's vision cone of radius 1 by default.
#pragma once

#include "game/guards/VisionCone.h"

class CSNewVision : public VisionCone {
public:
    CSNewVision() : VisionCone(1) {}

private:
    TIPTOE_REGISTERED(CSNewVision);
};
