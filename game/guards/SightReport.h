// The lost screen's line naming the guard that saw the thief ("The guard by the clock saw
// you."); the scene's own line stays when no guard has been named.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class Text;
}

class SightReport : public engine::Behaviour {
protected:
    void Start() override;

public:
    engine::Text* ReportText = nullptr;
    engine::Text* ReportShadow = nullptr;  // the same line drawn behind it, if the screen has one

private:
    TIPTOE_REGISTERED(SightReport);
};
