// A guard of levels 3 and 4 that one music system (level 4: its fourth post) sends out: one
// integer flag, one device, and "Sound3Interacted" of its Sound1Flowchart cleared a second after its
// work is done. It logs every frame it is not sent out.
#pragma once

#include "game/guards/SoundGuard.h"

// Its flag: IsDistraction1 (1: its music system) is written every frame by Level3Manager from
// "Sound3Interacted" and by Level4Manager from "Sound3Interacted" of its fourth post; only Enemy4Script
// reads it.
class Enemy4Script : public SoundGuard<Enemy4Script> {
public:
    Enemy4Script();

private:
    TIPTOE_REGISTERED(Enemy4Script);
};
