// A guard's vision cone of radius 5 by default.
#pragma once

#include "game/guards/VisionCone.h"

class csAreaVision : public VisionCone {
public:
    csAreaVision() : VisionCone(5) {}

private:
    TIPTOE_REGISTERED(csAreaVision);
};
