// The root of a user interface: the objects under a Canvas are laid out over the whole
// window. Several canvases stack by sortOrder (higher in front), ties in scene order.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

namespace engine {

class Canvas : public Behaviour {
public:
    int32_t sortOrder = 0;
};

}  // namespace engine
