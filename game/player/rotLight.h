// A turning siren light. Its flag is declared for the scenes; nothing writes or reads it yet.
// Its behaviour arrives with its level; the shared flags live here already.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

class rotLight : public engine::Behaviour {
public:
    static inline bool ShowSiren = false;  // declared only
};
