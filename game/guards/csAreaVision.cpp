// Registration of csAreaVision: the vision cone under its own name.
#include "game/guards/csAreaVision.h"

TIPTOE_REGISTER(csAreaVision) {
    auto type = registry.Type<csAreaVision>("csAreaVision");
    csAreaVision::RegisterFields(type);
}
