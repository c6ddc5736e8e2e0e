// The scene pass's GLSL: lit surfaces, the shadow map's depth, debug lines.
//
// Lit surfaces are worked out at their vertices, so a full screen of floor costs little per
// pixel on a software rasteriser: the sky and ground ambient, every point and spot light, the
// sun and its highlight, glow and fog make two colours, one for where the sun is shadowed and
// what the sun adds; each pixel blends them by one filtered tap of the shadow map. Boxes and
// planes are cut into cells of a couple of metres (Shapes.h), so lamp light pools keep their
// round falloff across big floors and walls. Meshes with texture coordinates use the lit
// shaders built with VIEW_SHADED (MeshFilter.h says how they look), so the rest pay nothing
// for them; still meshes merged into one buffer use them built with BATCHED.
#pragma once

#include <string>

namespace engine::shaders {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kLineVertex;
extern const char* const kLineFragment;

// The source with VIEW_SHADED defined after its #version line.
std::string ViewShaded(const char* source);
// The source with BATCHED defined: vertices already in the world, colour, glow and two-sided
// from attributes (MeshBatch.h).
std::string Batched(const char* source);

}  // namespace engine::shaders
