// The level selection's locks: hides the lock images of the levels up to the stored "Reached".
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/ui/Image.h"

class LevelSelectionLock : public engine::Behaviour {
protected:
    void Start() override;
    void Update() override;

public:
    engine::Image* LockImageLv1 = nullptr;
    engine::Image* LockImageLv2 = nullptr;
    engine::Image* LockImageLv3 = nullptr;
    engine::Image* LockImageLv4 = nullptr;
    engine::Image* LockImageLv5 = nullptr;
private:
    int32_t levelcounter = 0;  // the stored "Reached" ("Level" when absent), read in Start

    TIPTOE_REGISTERED(LevelSelectionLock);
};
