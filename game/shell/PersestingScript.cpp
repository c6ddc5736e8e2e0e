// An object that survives scene loads.
#include "game/shell/PersestingScript.h"

#include "engine/core/Registry.h"

TIPTOE_REGISTER(PersestingScript) { registry.Type<PersestingScript>("PersestingScript"); }

// Marked every frame; loading its scene again brings a second copy, and both stay.
void PersestingScript::Update() { gameObject().DontDestroyOnLoad(); }
