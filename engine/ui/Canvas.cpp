// Canvas registration.
#include "engine/ui/Canvas.h"

#include "engine/core/Registry.h"

namespace engine {

// Registers Canvas for scene data with sortOrder as its one field.
TIPTOE_REGISTER(Canvas) { registry.Type<Canvas>("Canvas").Field("sortOrder", &Canvas::sortOrder); }

}  // namespace engine
