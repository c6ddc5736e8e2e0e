// CheckCameraWiring: mistakes that load and run but leave the view behind the player.
#include "game/player/CameraWiring.h"

#include <cstdio>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/player/CameraFollower.h"
#include "game/player/InverseRTSCamera.h"
#include "game/player/TapToMove.h"

namespace {

// Adds CheckCameraWiring to the game's scene checks during static initialisation; the check hands
// each TapToMove that has a CameraObj to CheckFollowCamera. That helper tests the object, its
// follower, the follower's target and the start position in this order. It returns at the first
// failure, so one TapToMove yields at most one report from it.
constexpr float kStartSlack = 0.1f;  // world units between the camera's start and where following puts it

std::string Point(glm::vec3 p) {
    char text[64];
    std::snprintf(text, sizeof text, "[%.2f, %.2f, %.2f]", double(p.x), double(p.y), double(p.z));
    return text;
}

std::string Quoted(const engine::GameObject& object) { return "\"" + object.name + "\""; }

void CheckFollowCamera(const TapToMove& tap, bool sceneHasRig, const engine::ContentRules::Report& report) {
    const engine::GameObject& player = tap.gameObject();
    const engine::GameObject& camera = *tap.CameraObj;
    // The rig is demanded only if the scene has one; without a gesture camera, any object with a
    // CameraFollower will do.
    if (sceneHasRig && !camera.GetComponent<InverseRTSCamera>()) {
        report(player.name, "TapToMove.CameraObj is " + Quoted(camera) +
                                ", not the gesture camera's rig: point it at the object carrying InverseRTSCamera");
        return;
    }
    const CameraFollower* follower = camera.GetComponent<CameraFollower>();
    if (!follower) {
        report(player.name, "TapToMove.CameraObj " + Quoted(camera) + " carries no CameraFollower");
        return;
    }
    if (!follower->Player) return;  // the reference check reports it
    if (follower->Player != &player) {
        report(camera.name, "CameraFollower.Player is " + Quoted(*follower->Player) + ", not " + Quoted(player) +
                                ", whose TapToMove switches it");
        return;
    }
    // The first walk would jump the view from where the level shows it to where following puts it.
    const glm::vec3 followed = player.transform().position() + follower->Offset;
    const glm::vec3 start = camera.transform().position();
    // With the player at x = 2 and an offset of x = 1, following gives x = 3: a start at 3.05
    // passes, one at 3.2 is reported.
    if (glm::distance(start, followed) <= kStartSlack) return;
    report(camera.name, "starts at " + Point(start) + " but following puts it at " + Point(followed) +
                            ": place it at the player's start plus CameraFollower.Offset");
}

}  // namespace

void CheckCameraWiring(const engine::Scene& scene, const engine::ContentRules::Report& report) {
    const auto rigs = scene.FindComponents<InverseRTSCamera>(true);
    // One report covers all extra rigs and names the second one found.
    if (rigs.size() > 1) report(rigs[1]->gameObject().name, "a second gesture camera: every drag would move both");
    for (const TapToMove* tap : scene.FindComponents<TapToMove>(true)) {
        if (tap->CameraObj) CheckFollowCamera(*tap, !rigs.empty(), report);
    }
}

namespace {

// Only the side effect of the initialiser matters; nothing reads the value.
[[maybe_unused]] const bool kCheckAdded = [] {
    engine::ContentRules::Game().sceneChecks.emplace_back(CheckCameraWiring);
    return true;
}();

}  // namespace
