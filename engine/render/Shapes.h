// Procedural meshes for MeshRenderer shapes, built on the CPU (see MeshRenderer.h for their
// sizes). Triangles wind counter-clockwise around their outward normal.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
};

MeshData MakeBox();
MeshData MakeSphere(int slices = 24, int stacks = 16);
// 1 across, height tall overall (two half spheres and the tube between).
MeshData MakeCapsule(float height = 2, int slices = 20, int stacks = 8);
MeshData MakeCylinder(int slices = 24);
MeshData MakePlane();

// A MeshFilter's vertices and triangles as flat-shaded triangles (face normals); triangles
// with an index out of range are left out.
void FlattenMesh(const std::vector<glm::vec3>& vertices, const std::vector<int32_t>& triangles,
                 std::vector<MeshVertex>& out);

} // namespace engine
