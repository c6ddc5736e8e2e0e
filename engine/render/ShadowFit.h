// Where the sun's shadow map looks: an orthographic box along the light round the part of the
// scene the camera can see, so the map's texels are spent on the view rather than the whole
// level. Needs no GL.
//
// The box's sides fit the visible part of the scene's bounds (the camera's frustum, cut off at
// reach, clipped to the bounds) as the sun sees it; its depth spans the whole bounds, so
// anything between the sun and the view still casts. The sides grow in whole steps and move in
// whole texels, so shadow edges hold still while the camera glides.
#pragma once

#include <glm/glm.hpp>

namespace engine {

struct ShadowView {
    glm::mat4 viewProj{1};
    float side = 0;     // of the square the map covers, metres
    bool empty = true;  // the camera sees none of the bounds: nothing to shadow
};

ShadowView FitShadowView(const glm::mat4& cameraViewProj, glm::vec3 boundsMin, glm::vec3 boundsMax,
                         glm::vec3 towardsSun, float reach, int mapSize);

}  // namespace engine
