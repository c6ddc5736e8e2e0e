// Touch control for the player: tap the character to select it, tap the ground to walk there.
// It also keeps the portraits in step with the selection, drives the walk animation and lets
// the follow camera track the character while it walks.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {
class GameObject;
class NavMeshAgent;
}  // namespace engine

class TapToMove : public engine::Behaviour {
public:
    // Halts the agent where it stands; it keeps its path until something resumes it.
    void StopNavigation();
    void CloseClockInfo();
    void CloseMusicInfo();
    // The capsule takes taps again.
    void PlayerSelectionActive();
    // Deselects, and lets taps pass through the character to what lies behind it.
    void PlayerSelectionDeActive();

protected:
    void Start() override;
    void Update() override;

private:
    TIPTOE_REGISTERED(TapToMove);
    engine::NavMeshAgent* navMesh = nullptr;  // own object's agent, taken in Start

public:
    bool PlayerSel = false;  // copy of playerSelected, refreshed every frame
    // One selection for every instance. Written: inverted by TapToMove on a tap on the player;
    // false by PlayerSelectionDeActive and Level5Manager.UnSelectPlayer.
    // Read: TapToMove, every frame.
    static inline bool playerSelected = false;

private:
    int32_t counter = 0;  // frames the held pointer hit the character since the latch re-armed; 0 arms it

public:
    bool PlayerMoving = false;  // set at the end of each frame; the animation and camera read it a frame later
    engine::GameObject* CameraObj = nullptr;    // carries the CameraFollower
    engine::GameObject* PlayerFace1 = nullptr;  // shown while selected
    engine::GameObject* BlackFillImage1 = nullptr;
    engine::GameObject* PlayerFace2 = nullptr;  // shown while not selected
    engine::GameObject* BlackFillImage2 = nullptr;

private:
    void ShowPortraits();
    void Animate();
    void FollowCamera();
    void FollowPointer();
    void TapPlayer();
    void TapGround(glm::vec3 point);
    void SetCapsuleEnabled(bool enabled);
    engine::Routine ResetTapped();
};
