// How a scene's settings say it looks, read once when the scene loads (or its settings are
// replaced), so drawing a frame reads no JSON.
//
// Scene settings read here (all optional):
//   background  [r,g,b]        clear colour, and the fog's colour unless fog says otherwise
//   ambient     [r,g,b] or a number (grey)   light from the sky; the ground bounces half
//   fog         {"color": [r,g,b], "density": d} or a number d: exp(-(distance·d)²) of the
//               surface is kept; 0 or absent for none
//   sun         {"direction": [x,y,z], "color": [r,g,b], "intensity": i}: the light used when
//               the scene has no active directional Light
//   materials   {Name: {color, emissive}}, either optional: a MeshRenderer naming one draws
//               with what it sets
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include <glm/glm.hpp>

#include "engine/core/Json.h"

namespace engine {

class MeshRenderer;

struct SceneLighting {
    glm::vec3 background{0.16f, 0.18f, 0.24f};
    glm::vec3 sky{0.45f, 0.47f, 0.55f};
    glm::vec3 ground{0.22f, 0.2f, 0.18f};
    glm::vec3 fogColour{0.16f, 0.18f, 0.24f};
    float fogDensity = 0;
    glm::vec3 towardsSun{0.35f, 0.85f, -0.4f};  // unit length
    glm::vec3 sunColour{0.75f, 0.72f, 0.65f};
};

struct Material {
    std::optional<glm::vec4> color;
    std::optional<float> emissive;
};

// The colour and glow a renderer draws with.
struct SurfaceLook {
    glm::vec4 color{1};
    float emissive = 0;
};

struct SceneLook {
    static SceneLook Parse(const Json& settings);
    // Its material's colour and glow where the scene defines them, else the renderer's own.
    SurfaceLook Resolve(const MeshRenderer& renderer) const;

    SceneLighting lighting;
    std::unordered_map<std::string, Material> materials;
};

}  // namespace engine
