// A guard of levels 3 and 4 that one music system (level 4: its second post) sends out: one
// integer flag, one device, and "Sound1Interacted" of its Sound1Flowchart cleared a second after its
// work is done. It logs every frame it is not sent out.
#pragma once

#include "game/guards/SoundGuard.h"

// Its flag: IsDistraction1 (1: its music system) is written every frame by Level3Manager from
// "Sound1Interacted" and by Level4Manager from "Sound1Interacted" of its second post; only Enemy2Script
// reads it.
class Enemy2Script : public SoundGuard<Enemy2Script> {
public:
    Enemy2Script();

private:
    TIPTOE_REGISTERED(Enemy2Script);
};
