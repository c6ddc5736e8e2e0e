// PatrolScript: the circuit, faced every frame, one step on per visit.
#include "game/guards/PatrolScript.h"

namespace {

constexpr guards::PatrolVariant kVariant{guards::Advance::FirstStepOfEachVisit, true};

}  // namespace

PatrolScript::PatrolScript() : WaypointPatrol(kVariant) {}

TIPTOE_REGISTER(PatrolScript) {
    auto type = registry.Type<PatrolScript>("PatrolScript");
    PatrolScript::RegisterFields(type, {});
}
