// What the three sound guards of levels 3 and 4 share: one music system each, sent out by one
// integer flag, "CanAction" only for a music system, the capsule at 1 once walking, a line in
// the debug log on every frame they are not sent out, and the variable their reset clears 1 s
// after work, which is each class's own.
#pragma once

#include <span>

#include "game/guards/DistractableGuard.h"

namespace guards {

inline constexpr const char* kNotSentOutLine = "Why the fuck!2";

inline GuardVariant SoundGuardVariant(std::span<const MusicVariable> resets) {
    return GuardVariant{.walkingRadius = 1.0f,
                        .haltsAtDevice = true,
                        .musicResets = resets,
                        .worksOnClock = false,
                        .idleLine = kNotSentOutLine};
}

}  // namespace guards

template <class Owner>
class SoundGuard : public OneFlagGuard<Owner> {
protected:
    using OneFlagGuard<Owner>::OneFlagGuard;

    // Nav, Anim, Distraction1, Sound1Flowchart, coll, StartPos, MusicFactor, the portrait,
    // SoundWorkingTimer, WorkTimer, counter.
    static void RegisterSoundGuardFields(engine::TypeBuilder<Owner>& type) {
        Owner::RegisterFields(type,
                              {"Distraction2", "Distraction3", "ClockFlowchart", "Sound2Flowchart", "ClockFixing",
                               "SoundFixing", "ClockFactor", "ClockWorkingTimer"},
                              {});
    }
};
