// Builds the arena scene as JSON, so it loads through the same path as every shipped scene.
#include "Arena.h"

#include <algorithm>
#include <string>

namespace bench {
namespace {

using engine::Json;

Json Vec(float x, float y, float z) { return Json::array({x, y, z}); }

// Guards stand 6 m apart in rows of at least 50, the rows as long as the block is deep; the
// floor keeps 50 m round the block and is never under 400 m a side, so up to 2,500 guards the
// layout is the same, and every guard of a larger arena still stands on the mesh.
constexpr float kGuardSpacing = 6;
constexpr float kBorder = 50;
constexpr float kWallSpacing = 40;

int GuardsPerRow(int guards) {
    int perRow = 50;
    while (perRow * perRow < guards) ++perRow;
    return perRow;
}

float FloorSide(int guards) { return std::max(400.0f, kGuardSpacing * float(GuardsPerRow(guards)) + 2 * kBorder); }

Json Ground(float side) {
    return {{"name", "Ground"},
            {"tag", "Ground"},
            {"nav", "walkable"},
            {"transform", {{"position", Vec(0, -0.5f, 0)}}},
            {"components", Json::array({{{"type", "BoxCollider"}, {"size", Vec(side, 1, side)}}})}};
}

Json Wall(int i, int j, float side) {
    const float first = -side / 2 + kWallSpacing / 2;
    return {{"name", "Wall" + std::to_string(i) + "_" + std::to_string(j)},
            {"nav", "obstacle"},
            {"transform", {{"position", Vec(first + kWallSpacing * float(i), 1, first + kWallSpacing * float(j))}}},
            {"components", Json::array({{{"type", "BoxCollider"}, {"size", Vec(1, 2, 4)}}})}};
}

Json Waypoint(const std::string& name, float x, float z) {
    return {{"name", name},
            {"tag", "patrol"},
            {"transform", {{"position", Vec(x, 0, z)}}},
            {"components", Json::array({{{"type", "SphereCollider"}, {"radius", 0.5}, {"isTrigger", true}}})}};
}

}  // namespace

Json ArenaScene(int guards) {
    const float side = FloorSide(guards);
    const int perRow = GuardsPerRow(guards);
    const int walls = int(side / kWallSpacing);
    Json objects = Json::array();
    objects.push_back(Ground(side));
    for (int i = 0; i < walls; ++i) {
        for (int j = 0; j < walls; ++j) objects.push_back(Wall(i, j, side));
    }
    const float first = -side / 2 + kBorder;
    for (int g = 0; g < guards; ++g) {
        float x = first + kGuardSpacing * float(g % perRow);
        const int row = g / perRow;
        float z = first + kGuardSpacing * float(row);
        std::string id = std::to_string(g);
        std::string a = "PointA" + id, b = "PointB" + id;
        objects.push_back(Waypoint(a, x, z));
        objects.push_back(Waypoint(b, x + 4, z));
        objects.push_back(
            {{"name", "Guard" + id},
             {"transform", {{"position", Vec(x, 0, z)}}},
             {"components",
              Json::array({{{"type", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}, {"center", Vec(0, 0.9f, 0)}},
                           {{"type", "Enemy2Sight"}, {"Height", 1.5}, {"SightDist", 5}},
                           {{"type", "NavMeshAgent"}, {"speed", 2}},
                           {{"type", "Animator"}, {"controller", "patrol"}},
                           {{"type", "PatrolScript1"}, {"patrolPoint", Json::array({"@" + a, "@" + b})}}})}});
        objects.push_back({{"name", "Cone" + id},
                           {"parent", "Guard" + id},
                           {"transform", {{"position", Vec(0, 0.05f, 0)}, {"rotation", Vec(0, -67.0f, 0)}}},
                           {"components", Json::array({{{"type", "csAreaVision"}},
                                                       {{"type", "MeshFilter"}},
                                                       {{"type", "MeshRenderer"},
                                                        {"shape", "mesh"},
                                                        {"color", Json::array({1, 0.9, 0.3, 0.35})}}})}});
    }
    return {{"name", "Arena"}, {"settings", {{"navmesh", {{"agentRadius", 0.4}}}}}, {"objects", objects}};
}

}  // namespace bench
