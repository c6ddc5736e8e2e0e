// A guard's sight detector that knows the levels: a sighting loads the lost scene of the
// level it runs in, and in the tutorial tells the tutorial manager instead.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class Collider;
}

class Enemy1Sight : public engine::Behaviour {
protected:
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

public:
    float Height = 0;     // eye point above the object, along world up
    float SightDist = 0;  // length of every ray; 5 from the start, level scripts may change it

private:
    TIPTOE_REGISTERED(Enemy1Sight);
    void SawPlayer();
    void Lose(const char* lostScene);
};
