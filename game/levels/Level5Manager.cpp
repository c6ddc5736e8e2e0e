// Level 5: the shop's dialogue, the flight to the exit, deselecting the player, the end.
#include "game/levels/Level5Manager.h"

#include "engine/core/ConfigFault.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/view/Camera.h"
#include "game/levels/KeypadLevel.h"
#include "game/player/TapToMove.h"
#include "game/shell/Count.h"
#include "game/shell/SceneCatalogue.h"

namespace {

// A share of what is left, so the glide starts fast and slows down: after the 7 seconds of a
// flight about 3 percent of the way remains (e to the power of -3.5).
constexpr float kGlidePerSecond = 0.5f;  // of the way left to the exit, per second
constexpr float kNarrowView = 25;        // degrees; a view this narrow or narrower widens
constexpr float kWidenPerSecond = 4;     // degrees
constexpr float kFlightSeconds = 7;

}  // namespace

void Level5Manager::ShowEndPosition() {
    engine::Require(EndDoor, "EndDoor").SetActive(true);
    engine::Require(SecondaryCam, "SecondaryCam").SetActive(true);
    showdoor = true;
    // Only the call that finds 0 starts closecam. A second call during the flight raises the
    // counter from 1 to 2 and starts no second timer, so the end of the flight does not move.
    const int32_t before = shell::PostIncrement(counter);
    if (before == 0) StartRoutine(closecam());
}

void Level5Manager::UnSelectPlayer() {
    auto& player = engine::Require(Player, "Player");
    // Selection is held twice, in the player's own component and in a flag shared by the class,
    // and both are cleared together so that they agree.
    engine::Require(player.GetComponent<TapToMove>(), "Player's TapToMove").PlayerSel = false;
    TapToMove::playerSelected = false;
}

// The level ends at the exit alone; nothing is left for a button to do.
void Level5Manager::GotoEndLevelScene() {}

// Both flags are shared and would otherwise carry over from an earlier run, opening the dialogue
// or ending the level in the first Update.
void Level5Manager::Start() {
    IsShopInteracted = false;
    levels::StartLevel(5);
    IsExitFound = false;
}

void Level5Manager::Update() {
    StartShopDialogue();
    FlyToExit();
    EndWhenExitFound();
}

// Nothing closes the dialogue again: a second visit finds it open.
void Level5Manager::StartShopDialogue() {
    if (IsShopInteracted) engine::Require(ShopFlowchart, "ShopFlowchart").SetActive(true);
}

// Moves the point that is looked at and turns the second camera after it; no position is set on
// the camera itself.
void Level5Manager::FlyToExit() {
    if (!showdoor) return;
    auto& target = engine::Require(ShowCamObj, "ShowCamObj").transform();
    const glm::vec3 exit = engine::Require(ExitPosition, "ExitPosition").transform().position();
    target.SetPosition(engine::Transform::Slerp(target.position(), exit, engine::Time::deltaTime() * kGlidePerSecond));
    auto& cam = engine::Require(SecondaryCam, "SecondaryCam");
    auto& view = engine::Require(cam.GetComponent<engine::Camera>(), "SecondaryCam's Camera");
    // Widening stops in the first frame that passes 25 degrees. A view that starts at 20 gets
    // there after about 1.25 seconds; one that starts above 25 is left alone.
    if (view.fov <= kNarrowView) view.fov += engine::Time::deltaTime() * kWidenPerSecond;
    // Comes after the move, so the camera faces this frame's point and not the last one.
    cam.transform().LookAt(target.position());
}

// Every frame until the win scene replaces this one.
void Level5Manager::EndWhenExitFound() {
    if (!IsExitFound) return;
    engine::Time::SetTimeScale(0);
    engine::SceneManager::LoadSceneAsync(shell::ScenesOf(shell::Level::Level5).winScene);
}

engine::Routine Level5Manager::closecam() {
    co_await engine::Wait(kFlightSeconds);
    // Back to 0, so that the next ShowEndPosition starts a new flight. The end door stays visible,
    // and the look point stays where the glide left it.
    counter = 0;
    engine::Require(SecondaryCam, "SecondaryCam").SetActive(false);
    showdoor = false;
    // Ends the repeated activation in StartShopDialogue until the flag is set again.
    IsShopInteracted = false;
}

TIPTOE_REGISTER(Level5Manager) {
    registry.Type<Level5Manager>("Level5Manager")
        .Field("counter", &Level5Manager::counter)
        .Field("ShopFlowchart", &Level5Manager::ShopFlowchart)
        .Field("ShowCamObj", &Level5Manager::ShowCamObj)
        .Field("SecondaryCam", &Level5Manager::SecondaryCam)
        .Field("ExitPosition", &Level5Manager::ExitPosition)
        .Field("EndDoor", &Level5Manager::EndDoor)
        .Field("Player", &Level5Manager::Player)
        .Field("showdoor", &Level5Manager::showdoor)
        .Operation("ShowEndPosition", &Level5Manager::ShowEndPosition)
        .Operation("UnSelectPlayer", &Level5Manager::UnSelectPlayer)
        .Operation("GotoEndLevelScene", &Level5Manager::GotoEndLevelScene);
    // These two belong to the class and not to one manager, which is why Start resets them.
    registry.Static("Level5Manager.IsExitFound", &Level5Manager::IsExitFound);
    registry.Static("Level5Manager.IsShopInteracted", &Level5Manager::IsShopInteracted);
}
