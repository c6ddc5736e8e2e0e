// The process's content rules.
#include "engine/core/ContentRules.h"

namespace engine {

ContentRules& ContentRules::Game() {
    static ContentRules rules;
    return rules;
}

}  // namespace engine
