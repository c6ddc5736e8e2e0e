// PatrolScript1: the circuit without facing, one step on per entry.
#include "game/guards/PatrolScript1.h"

namespace {

constexpr guards::PatrolVariant kVariant{guards::Advance::OnEntering, false};

}  // namespace

PatrolScript1::PatrolScript1() : WaypointPatrol(kVariant) {}

TIPTOE_REGISTER(PatrolScript1) {
    auto type = registry.Type<PatrolScript1>("PatrolScript1");
    PatrolScript1::RegisterFields(type, {"counter"});
}
