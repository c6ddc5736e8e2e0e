// Registration of CSNewVision: the vision cone under its own name.
#include "game/guards/CSNewVision.h"

TIPTOE_REGISTER(CSNewVision) {
    auto type = registry.Type<CSNewVision>("CSNewVision");
    CSNewVision::RegisterFields(type);
}
