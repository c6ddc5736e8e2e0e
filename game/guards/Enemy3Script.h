// A guard of levels 3 and 4 that one music system (level 4: its third post) sends out: one
// integer flag, one device, and "Sound2Interacted" of its Sound1Flowchart cleared a second after its
// work is done. It logs every frame it is not sent out.
#pragma once

#include "game/guards/SoundGuard.h"

// Its flag: IsDistraction1 (1: its music system) is written every frame by Level3Manager from
// "Sound2Interacted" and by Level4Manager from "Sound2Interacted" of its third post; only Enemy3Script
// reads it.
class Enemy3Script : public SoundGuard<Enemy3Script> {
public:
    Enemy3Script();

private:
    TIPTOE_REGISTERED(Enemy3Script);
};
