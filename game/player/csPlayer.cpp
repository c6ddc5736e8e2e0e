// csPlayer: the vertical axis walks against the forward axis, the horizontal one turns.
#include "game/player/csPlayer.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/ConfigFault.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"

namespace {

// Each frame reads two input axes: one becomes a velocity for the character controller, the other
// a rotation written straight to the transform. Walk runs first, so a step uses the facing from
// before that frame's turn.
constexpr float kWalkFactor = 50;
constexpr float kTurnDegreesPerSecond = 45;

}  // namespace

void csPlayer::Start() { cc = GetComponent<engine::CharacterController>(); }

void csPlayer::Update() {
    Walk();
    Turn();
}

void csPlayer::Walk() {
    const float v = engine::Input::GetAxis("Vertical");
    if (v == 0) return;
    // With v = 1 and a 0.02 s frame the vector has length 50 * 0.02 = 1.
    const glm::vec3 velocity = -transform().forward() * v * kWalkFactor * engine::Time::deltaTime();
    engine::Require(cc, "cc").SimpleMove(velocity);
}

void csPlayer::Turn() {
    const float h = engine::Input::GetAxis("Horizontal");
    if (h == 0) return;
    const float degrees = h * kTurnDegreesPerSecond * engine::Time::deltaTime();
    // Multiplying on the right turns about the object's own up axis; full push over 0.02 s gives
    // 0.9 degrees.
    transform().SetRotation(transform().rotation() * glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)));
}

TIPTOE_REGISTER(csPlayer) { registry.Type<csPlayer>("csPlayer").Field("cc", &csPlayer::cc); }
