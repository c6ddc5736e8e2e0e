// A tiny navigation scene built in code: a 20 × 20 floor whose top is at y = 0, walls, agents.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavigationWorld.h"

class NavFixture : public testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    engine::Engine engine;
    engine::Scene& scene = engine.StartEmptyScene("Nav");
    engine::NavigationWorld& nav = *engine.Find<engine::NavigationWorld>();

    engine::GameObject& AddBox(const char* name, const char* role, glm::vec3 position, glm::vec3 scale) {
        auto& object = scene.CreateObject(name);
        object.navRole = role;
        object.transform().SetLocalPosition(position);
        object.transform().SetLocalScale(scale);
        return object;
    }
    engine::GameObject& AddGround(float size = 20) {
        return AddBox("Ground", "walkable", {0, -0.5f, 0}, {size, 1, size});
    }
    // A wall across x = 0 from z = -6 to 6: the way from -x to +x goes round its ends.
    engine::GameObject& AddWall() { return AddBox("Wall", "obstacle", {0, 1, 0}, {1, 2, 12}); }

    engine::NavMeshAgent& AddAgent(const char* name, glm::vec3 position) {
        auto& object = scene.CreateObject(name);
        object.transform().SetLocalPosition(position);
        return object.AddComponent<engine::NavMeshAgent>();
    }

    void Build() { ASSERT_TRUE(nav.RebuildNavMesh()); }

    // Runs frames until done() holds or seconds of frame time pass; true when it held.
    template <class Done>
    bool RunUntil(Done done, float seconds) {
        for (float t = 0; t < seconds; t += kFrame) {
            engine.RunFrame(kFrame);
            if (done()) return true;
        }
        return false;
    }
    void Run(float seconds) {
        RunUntil([] { return false; }, seconds);
    }
};

inline float Flat(glm::vec3 a, glm::vec3 b) { return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)); }
