// Level 4's manager: four posts the player operates. Every frame each post's flowchart variable
// puts out its street light (post 2 has none), sends its guard away, shortens the guard's sight
// from 5 to 1 and swaps its long cone for the short one; reaching the exit stops time and loads
// the win scene at once.
#pragma once

#include "engine/core/Component.h"
#include "game/shell/LevelFlags.h"

namespace engine {
class Flowchart;
class GameObject;
}  // namespace engine

class Level4Manager : public engine::Behaviour, public shell::Level4Flags {
    TIPTOE_REGISTERED(Level4Manager);

public:
    // Bound by scene data; the level loads its win scene by itself, so this does nothing.
    void GotoEndLevelScene();

protected:
    void Start() override;
    void Update() override;

public:
    engine::Flowchart* Post1Flowchart = nullptr;  // "ClockInteracted"
    engine::Flowchart* Post2Flowchart = nullptr;  // "Sound1Interacted"
    engine::Flowchart* Post3Flowchart = nullptr;  // "Sound2Interacted"
    engine::Flowchart* Post4Flowchart = nullptr;  // "Sound3Interacted"
    engine::GameObject* Player = nullptr;         // no step reads it
    engine::GameObject* Enemy1 = nullptr;         // each post's guard, carrying its Enemy1Sight
    engine::GameObject* Enemy2 = nullptr;
    engine::GameObject* Enemy3 = nullptr;
    engine::GameObject* Enemy4 = nullptr;
    engine::GameObject* Enemy1Vision = nullptr;  // each carries csAreaVision and CSNewVision
    engine::GameObject* Enemy2Vision = nullptr;
    engine::GameObject* Enemy3Vision = nullptr;
    engine::GameObject* Enemy4Vision = nullptr;
    engine::GameObject* Post1Object = nullptr;  // no step reads these four
    engine::GameObject* Post2Object = nullptr;
    engine::GameObject* Post3Object = nullptr;
    engine::GameObject* Post4Object = nullptr;
    engine::GameObject* StreetLight1 = nullptr;  // the lights of posts 1, 3 and 4
    engine::GameObject* StreetLight2 = nullptr;
    engine::GameObject* StreetLight3 = nullptr;

private:
    bool IsClockInteracted = false;
    bool IsSound1Interacted = false;
    bool IsSound2Interacted = false;
    bool IsSound3Interacted = false;
    // IsExitFound comes with Level4Flags, here in the field order.

    void ReadPostVariables();
};
