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

// A run-time mesh's vertex as drawn: a texture coordinate besides.
struct FlatVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

// A run-time mesh as separate triangles: the given normals and texture coordinates where
// they match the vertices one to one, else face normals and (0, 0); triangles with an index
// out of range are left out.
void FlattenMesh(const std::vector<glm::vec3>& vertices, const std::vector<glm::vec3>& normals,
                 const std::vector<glm::vec2>& uv, const std::vector<int32_t>& triangles, std::vector<FlatVertex>& out);

}  // namespace engine
