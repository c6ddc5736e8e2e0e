// Navigation mesh builds of a level and of the stress arena, and a crowd step of the arena.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavigationWorld.h"

namespace {

// Builds box scenes without random numbers, so every run measures the same geometry, and times
// navigation work on them. Setup stands before each benchmark loop and so stays out of the
// measured time. AddBox uses its role as both object name and navRole, and BuildFloor combines
// such boxes into a floor with obstacles.
void AddBox(engine::Scene& scene, const char* role, glm::vec3 position, glm::vec3 scale, float yawDegrees = 0) {
    auto& object = scene.CreateObject(role);
    object.navRole = role;
    object.transform().SetLocalPosition(position);
    object.transform().SetLocalEulerAngles({0, yawDegrees, 0});
    object.transform().SetLocalScale(scale);
}

// A floor of size × size with walls and crates scattered on a fixed pattern.
void BuildFloor(engine::Scene& scene, float size, int obstacles, float wallLength) {
    // One unit thick and centred at -0.5, so the walking surface lies at y = 0.
    AddBox(scene, "walkable", {0, -0.5f, 0}, {size, 1, size});
    const float half = size * 0.45f;
    for (int i = 0; i < obstacles; ++i) {
        // The remainders spread obstacles over the middle 90% of the floor. With size 40, half is
        // 18, and i = 1 gives x = -18 + 0.37 * 36 = -4.68.
        const float x = -half + static_cast<float>((i * 37) % 101) / 100.0f * 2 * half;
        const float z = -half + static_cast<float>((i * 61) % 97) / 96.0f * 2 * half;
        // Every third obstacle, starting with the first, is a crate: 30 obstacles make 10 crates
        // and 20 walls.
        const bool wall = i % 3 != 0;
        AddBox(scene, "obstacle", {x, 1, z}, wall ? glm::vec3(wallLength, 2, 0.4f) : glm::vec3(1.2f, 1, 1.2f),
               static_cast<float>((i * 45) % 180));
    }
}

void BM_BuildLevelNavMesh(benchmark::State& state) {
    engine::Engine engine;
    auto& scene = engine.StartEmptyScene("Level");
    BuildFloor(scene, 40, 30, 4);
    auto& nav = *engine.Find<engine::NavigationWorld>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(nav.RebuildNavMesh());
    }
    state.counters["tiles"] = nav.navMesh().tileCount();
}
BENCHMARK(BM_BuildLevelNavMesh)->Unit(benchmark::kMillisecond);

void BM_BuildArenaNavMesh(benchmark::State& state) {
    engine::Engine engine;
    auto& scene = engine.StartEmptyScene("Arena");
    BuildFloor(scene, 400, 100, 20);
    auto& nav = *engine.Find<engine::NavigationWorld>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(nav.RebuildNavMesh());
    }
    state.counters["tiles"] = nav.navMesh().tileCount();
    state.counters["cellSize"] = nav.navMesh().cellSize();
}
BENCHMARK(BM_BuildArenaNavMesh)->Unit(benchmark::kMillisecond)->Iterations(3);

// One frame of 1000 agents crossing the arena.
void BM_ArenaCrowdFrame(benchmark::State& state) {
    engine::Engine engine;
    auto& scene = engine.StartEmptyScene("Arena");
    BuildFloor(scene, 400, 100, 20);
    std::vector<engine::NavMeshAgent*> agents;
    for (int i = 0; i < 1000; ++i) {
        auto& object = scene.CreateObject("Agent");
        // 40 columns by 25 rows, from (-150, -150) to (142.5, 138).
        const int column = i % 40, row = i / 40;
        object.transform().SetLocalPosition(
            {-150.0f + static_cast<float>(column) * 7.5f, 0, -150.0f + static_cast<float>(row) * 12.0f});
        agents.push_back(&object.AddComponent<engine::NavMeshAgent>());
    }
    // Built once the floor is complete and before destinations are set, so that routes can be
    // planned on it.
    engine.Find<engine::NavigationWorld>()->RebuildNavMesh();
    for (size_t i = 0; i < agents.size(); ++i) {
        const glm::vec3 p = agents[i]->transform().position();
        // The goal mirrors the start through the centre, so (-150, -150) heads for (150, 150) and
        // the crowd meets in the middle.
        agents[i]->SetDestination({-p.x, 0, -p.z});
    }
    for (auto _ : state) {
        engine.RunFrame(1.0f / 60.0f);
    }
}
// A fixed 120 frames of 1/60 s cover two simulated seconds of walking.
BENCHMARK(BM_ArenaCrowdFrame)->Unit(benchmark::kMillisecond)->Iterations(120);

}  // namespace
