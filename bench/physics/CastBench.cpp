// Ray and line casts against a level-sized scene: 100 walls and 1000 guard capsules, the
// load of a stress arena where every guard casts its sight fan each frame and its cone's
// line casts each physics step. Time per iteration is the time of one cast.
#include <cmath>
#include <random>

#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"

namespace {

struct Arena {
    engine::Engine engine;
    std::vector<glm::vec3> eyes;

    Arena() {
        auto& scene = engine.StartEmptyScene("Arena");
        std::mt19937 random(7);
        std::uniform_real_distribution<float> across(-100.0f, 100.0f);
        for (int i = 0; i < 100; ++i) {
            auto& wall = scene.CreateObject("Wall");
            wall.transform().SetPosition({across(random), 1.5f, across(random)});
            wall.transform().SetEulerAngles({0, across(random) * 1.8f, 0});
            wall.AddComponent<engine::BoxCollider>().size = {8, 3, 0.3f};
        }
        for (int i = 0; i < 1000; ++i) {
            auto& guard = scene.CreateObject("Guard");
            glm::vec3 at{across(random), 1, across(random)};
            guard.transform().SetPosition(at);
            guard.AddComponent<engine::CapsuleCollider>();
            // A sight trigger around each guard: rays must pass through it.
            auto& sight = guard.AddComponent<engine::SphereCollider>();
            sight.radius = 1.5f;
            sight.isTrigger = true;
            eyes.push_back(at + glm::vec3(0, 0.5f, 0));
        }
        // A few seconds of play, as a level has had before its guards look.
        for (int frame = 0; frame < 200; ++frame) engine.RunFrame(engine::Time::kFixedStep);
    }
};

Arena& TheArena() {
    static Arena arena;
    return arena;
}

// The seven directions of a sight fan around +z, spread over 90 degrees.
glm::vec3 FanDirection(size_t ray) {
    static const float kAngles[7] = {0, 22.5f, 45, -11.25f, -22.5f, -45, 11.25f};
    float a = glm::radians(kAngles[ray % 7]);
    return {std::sin(a), 0, std::cos(a)};
}

void BM_SightRay(benchmark::State& state) {
    Arena& arena = TheArena();
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        engine::RaycastHit hit;
        const glm::vec3& eye = arena.eyes[(i / 7) % arena.eyes.size()];
        hits += engine::Physics::Raycast(eye, FanDirection(i), static_cast<float>(state.range(0)), hit);
        benchmark::DoNotOptimize(hit);
        ++i;
    }
    state.counters["hitRate"] = benchmark::Counter(static_cast<double>(hits) / static_cast<double>(i));
}
BENCHMARK(BM_SightRay)->Arg(5)->Arg(40);

void BM_ConeLinecast(benchmark::State& state) {
    Arena& arena = TheArena();
    size_t i = 0;
    for (auto _ : state) {
        engine::RaycastHit hit;
        const glm::vec3& centre = arena.eyes[(i / 45) % arena.eyes.size()];
        float a = glm::radians(static_cast<float>(i % 45));
        glm::vec3 rim = centre + 5.0f * glm::vec3(std::cos(a), 0, std::sin(a));
        benchmark::DoNotOptimize(engine::Physics::Linecast(centre, rim, hit));
        ++i;
    }
}
BENCHMARK(BM_ConeLinecast);

// One physics step with every guard moved: the sync and the trigger pass.
void BM_StepWithEveryGuardMoving(benchmark::State& state) {
    Arena& arena = TheArena();
    auto& objects = arena.engine.scene()->objects();
    float t = 0;
    for (auto _ : state) {
        t += 0.02f;
        for (auto& object : objects) {
            if (object->name != "Guard") continue;
            glm::vec3 p = object->transform().position();
            object->transform().SetPosition({p.x + 0.01f * std::sin(t), p.y, p.z});
        }
        arena.engine.RunFrame(engine::Time::kFixedStep);
    }
}
BENCHMARK(BM_StepWithEveryGuardMoving)->Unit(benchmark::kMicrosecond);

}  // namespace
