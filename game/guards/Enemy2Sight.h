// A guard's sight detector for any scene: a sighting always loads the generic lost scene.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class Collider;
}

class Enemy2Sight : public engine::Behaviour {
protected:
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

public:
    float Height = 0;     // eye point above the object, along world up
    float SightDist = 0;  // length of every ray, as the scene sets it

private:
    TIPTOE_REGISTERED(Enemy2Sight);
    void SawPlayer();
};
