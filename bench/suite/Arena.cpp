// Builds the arena scene as JSON, so it loads through the same path as every shipped scene.
#include "Arena.h"

#include <string>

namespace bench {
namespace {

using engine::Json;

Json Vec(float x, float y, float z) { return Json::array({x, y, z}); }

Json Ground() {
    return {{"name", "Ground"}, {"tag", "Ground"}, {"nav", "walkable"},
            {"transform", {{"position", Vec(0, -0.5f, 0)}}},
            {"components", Json::array({{{"type", "BoxCollider"}, {"size", Vec(400, 1, 400)}}})}};
}

Json Wall(int i, int j) {
    return {{"name", "Wall" + std::to_string(i) + "_" + std::to_string(j)}, {"nav", "obstacle"},
            {"transform", {{"position", Vec(-180.0f + 40.0f * float(i), 1, -180.0f + 40.0f * float(j))}}},
            {"components", Json::array({{{"type", "BoxCollider"}, {"size", Vec(1, 2, 4)}}})}};
}

Json Waypoint(const std::string& name, float x, float z) {
    return {{"name", name}, {"tag", "patrol"}, {"transform", {{"position", Vec(x, 0, z)}}},
            {"components", Json::array({{{"type", "SphereCollider"}, {"radius", 0.5}, {"isTrigger", true}}})}};
}

} // namespace

Json ArenaScene(int guards) {
    Json objects = Json::array();
    objects.push_back(Ground());
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) objects.push_back(Wall(i, j));
    }
    for (int g = 0; g < guards; ++g) {
        const int column = g % 50, row = g / 50;
        float x = -150.0f + 6.0f * float(column);
        float z = -150.0f + 6.0f * float(row);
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
                                                       {{"type", "MeshRenderer"}, {"shape", "mesh"},
                                                        {"color", Json::array({1, 0.9, 0.3, 0.35})}}})}});
    }
    return {{"name", "Arena"}, {"settings", {{"navmesh", {{"agentRadius", 0.4}}}}}, {"objects", objects}};
}

} // namespace bench
