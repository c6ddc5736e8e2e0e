// Tiny scenes for the physics tests: an engine with an empty scene and helpers that place
// colliders.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

namespace physics_test {

// Each test gets its own engine and scene. The engine is declared before the scene because the
// scene reference is initialised from it. The helpers hand back the collider itself, so a test can
// go on changing its fields, its object or its transform before the first Frame.
class PhysicsFixture : public ::testing::Test {
protected:
    engine::Engine engine;
    engine::Scene& scene = engine.StartEmptyScene();

    // The size is the full width, not half: a box 1 deep at z = 5 has its near face at 4.5.
    engine::BoxCollider& Box(const std::string& name, glm::vec3 position, glm::vec3 size, bool trigger = false) {
        auto& object = scene.CreateObject(name);
        object.transform().SetPosition(position);
        auto& box = object.AddComponent<engine::BoxCollider>();
        box.size = size;
        box.isTrigger = trigger;
        return box;
    }
    engine::SphereCollider& Sphere(const std::string& name, glm::vec3 position, float radius, bool trigger = false) {
        auto& object = scene.CreateObject(name);
        object.transform().SetPosition(position);
        auto& sphere = object.AddComponent<engine::SphereCollider>();
        sphere.radius = radius;
        sphere.isTrigger = trigger;
        return sphere;
    }
    engine::CapsuleCollider& Capsule(const std::string& name, glm::vec3 position, float radius, float height) {
        auto& object = scene.CreateObject(name);
        object.transform().SetPosition(position);
        auto& capsule = object.AddComponent<engine::CapsuleCollider>();
        capsule.radius = radius;
        capsule.height = height;
        return capsule;
    }
    // Every frame lasts exactly one fixed step, so results don't hang on the real clock.
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.RunFrame(engine::Time::kFixedStep);
    }
    // The result of Find is used unchecked, so the engine must hold a PhysicsWorld.
    engine::PhysicsWorld& world() { return *engine.Find<engine::PhysicsWorld>(); }
};

}  // namespace physics_test
