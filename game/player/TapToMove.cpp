// TapToMove: the tap latch, ground taps, portraits, walk animation and follow camera.
#include "game/player/TapToMove.h"

#include "engine/anim/Animator.h"
#include "engine/core/ConfigFault.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Physics.h"
#include "engine/view/Camera.h"
#include "game/player/CameraFollower.h"
#include "game/shell/Count.h"

namespace {

constexpr float kTapReach = 40;          // world units along the camera ray
constexpr float kMovingDistance = 0.1f;  // remaining path beyond this counts as walking
constexpr float kLatchSeconds = 0.1f;

}  // namespace

void TapToMove::StopNavigation() { engine::Require(navMesh, "navMesh").Stop(); }

void TapToMove::CloseClockInfo() {}

void TapToMove::CloseMusicInfo() {}

void TapToMove::PlayerSelectionActive() { SetCapsuleEnabled(true); }

void TapToMove::PlayerSelectionDeActive() {
    playerSelected = false;
    SetCapsuleEnabled(false);
}

void TapToMove::Start() { navMesh = GetComponent<engine::NavMeshAgent>(); }

void TapToMove::Update() {
    ShowPortraits();
    Animate();
    FollowCamera();
    PlayerSel = playerSelected;
    FollowPointer();
    PlayerMoving = engine::Require(navMesh, "navMesh").remainingDistance() > kMovingDistance;
}

void TapToMove::ShowPortraits() {
    engine::Require(PlayerFace1, "PlayerFace1").SetActive(playerSelected);
    engine::Require(BlackFillImage1, "BlackFillImage1").SetActive(playerSelected);
    engine::Require(PlayerFace2, "PlayerFace2").SetActive(!playerSelected);
    engine::Require(BlackFillImage2, "BlackFillImage2").SetActive(!playerSelected);
}

void TapToMove::Animate() {
    engine::Require(GetComponent<engine::Animator>(), "Animator").SetBool("CanWalk", PlayerMoving);
}

// The camera follows only while the character walks; standing, it stays where it is.
void TapToMove::FollowCamera() {
    auto& camera = engine::Require(CameraObj, "CameraObj");
    engine::Require(camera.GetComponent<CameraFollower>(), "CameraObj's CameraFollower").SetEnabled(PlayerMoving);
}

// Acts on the held pointer, not the press: a finger kept on the ground re-targets every frame.
void TapToMove::FollowPointer() {
    if (!engine::Input::GetMouseButton(0)) return;
    // A press a UI button took (the pause button over the ground) never reaches the world.
    if (engine::Input::pointerConsumedByUi()) return;
    const engine::Ray ray =
        engine::Require(engine::Camera::main(), "main camera").ScreenPointToRay(engine::Input::mousePosition());
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(ray.origin, ray.direction, kTapReach, hit)) return;
    const engine::GameObject& target = hit.gameObject();
    if (target.CompareTag("Player")) {
        TapPlayer();
    } else if (target.CompareTag("Ground")) {
        TapGround(hit.point);
    }
}

// The first hit of an armed latch toggles; later frames of the same touch only count, until
// ResetTapped re-arms it.
void TapToMove::TapPlayer() {
    const int32_t before = shell::PostIncrement(counter);
    if (before != 0) return;
    playerSelected = !playerSelected;
    StartRoutine(ResetTapped());
}

void TapToMove::TapGround(glm::vec3 point) {
    if (!playerSelected) return;
    engine::Require(navMesh, "navMesh").SetDestination(point);
    transform().LookAt(point, {0, 1, 0});
}

void TapToMove::SetCapsuleEnabled(bool enabled) {
    engine::Require(GetComponent<engine::CapsuleCollider>(), "CapsuleCollider").SetEnabled(enabled);
}

engine::Routine TapToMove::ResetTapped() {
    co_await engine::Wait(kLatchSeconds);
    counter = 0;
}

TIPTOE_REGISTER(TapToMove) {
    registry.Type<TapToMove>("TapToMove")
        .Field("navMesh", &TapToMove::navMesh)
        .Field("PlayerSel", &TapToMove::PlayerSel)
        .Field("counter", &TapToMove::counter)
        .Field("PlayerMoving", &TapToMove::PlayerMoving)
        .Field("CameraObj", &TapToMove::CameraObj)
        .Field("PlayerFace1", &TapToMove::PlayerFace1)
        .Field("BlackFillImage1", &TapToMove::BlackFillImage1)
        .Field("PlayerFace2", &TapToMove::PlayerFace2)
        .Field("BlackFillImage2", &TapToMove::BlackFillImage2)
        .Operation("StopNavigation", &TapToMove::StopNavigation)
        .Operation("CloseClockInfo", &TapToMove::CloseClockInfo)
        .Operation("CloseMusicInfo", &TapToMove::CloseMusicInfo)
        .Operation("PlayerSelectionActive", &TapToMove::PlayerSelectionActive)
        .Operation("PlayerSelectionDeActive", &TapToMove::PlayerSelectionDeActive);
    registry.Static("TapToMove.playerSelected", &TapToMove::playerSelected);
}
