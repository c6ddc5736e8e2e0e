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

// Each face cut into the given number of cells along each axis.
MeshData MakeBox(glm::ivec3 cells = glm::ivec3(1));
MeshData MakeSphere(int slices = 24, int stacks = 16);
// 1 across, height tall overall (two half spheres and the tube between).
MeshData MakeCapsule(float height = 2, int slices = 20, int stacks = 8);
MeshData MakeCylinder(int slices = 24);
MeshData MakePlane(int cellsX = 1, int cellsZ = 1);

// Cells per axis that keep each no longer than cellSize on a shape of worldSize, from 1 to
// maxCells: the lighting is worked out at vertices, so a big floor needs points across it.
glm::ivec3 GridCells(glm::vec3 worldSize, float cellSize, int maxCells);

// A MeshFilter's vertices and triangles as flat-shaded triangles (face normals); triangles
// with an index out of range are left out.
void FlattenMesh(const std::vector<glm::vec3>& vertices, const std::vector<int32_t>& triangles,
                 std::vector<MeshVertex>& out);

} // namespace engine
