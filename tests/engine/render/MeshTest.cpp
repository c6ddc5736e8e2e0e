// Shape meshes and run-time meshes as the GPU gets them.
#include <gtest/gtest.h>

#include "engine/render/Shapes.h"

namespace {

using engine::MeshData;

TEST(ShapesTest, EveryShapeWindsOutwardAndFitsItsSize) {
    struct Case {
        const char* name;
        MeshData mesh;
        glm::vec3 extent;  // half size
    };
    const Case cases[] = {
        {"box", engine::MakeBox(), {0.5f, 0.5f, 0.5f}},
        {"sphere", engine::MakeSphere(), {0.5f, 0.5f, 0.5f}},
        {"capsule", engine::MakeCapsule(), {0.5f, 1, 0.5f}},
        {"cylinder", engine::MakeCylinder(), {0.5f, 1, 0.5f}},
        {"plane", engine::MakePlane(), {0.5f, 0, 0.5f}},
        {"box cut 3x1x5", engine::MakeBox({3, 1, 5}), {0.5f, 0.5f, 0.5f}},
        {"plane cut 4x2", engine::MakePlane(4, 2), {0.5f, 0, 0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.mesh.indices.empty());
        ASSERT_EQ(c.mesh.indices.size() % 3, 0u);
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (auto& v : c.mesh.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(hi[i], c.extent[i], 1e-4f) << "axis " << i;
            EXPECT_NEAR(lo[i], -c.extent[i], 1e-4f) << "axis " << i;
        }
        // Culling keeps faces that wind counter-clockwise around their normal: a flipped
        // triangle would vanish from view.
        int flipped = 0;
        for (size_t i = 0; i < c.mesh.indices.size(); i += 3) {
            const auto& a = c.mesh.vertices[c.mesh.indices[i]];
            const auto& b = c.mesh.vertices[c.mesh.indices[i + 1]];
            const auto& d = c.mesh.vertices[c.mesh.indices[i + 2]];
            glm::vec3 face = glm::cross(b.position - a.position, d.position - a.position);
            if (glm::length(face) < 1e-9f) continue;  // the poles' slivers
            if (glm::dot(face, a.normal + b.normal + d.normal) <= 0) ++flipped;
        }
        EXPECT_EQ(flipped, 0);
    }
}

float Area(const MeshData& m) {
    float area = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        glm::vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position;
        glm::vec3 c = m.vertices[m.indices[i + 2]].position;
        area += glm::length(glm::cross(b - a, c - a)) / 2;
    }
    return area;
}

// Lighting is worked out at vertices: a big floor needs points across it, not just corners.
TEST(ShapesTest, CutShapesCoverTheSameSurfaceWithPointsAcrossIt) {
    MeshData plane = engine::MakePlane(4, 2);
    EXPECT_NEAR(Area(plane), 1.0f, 1e-4f);
    EXPECT_EQ(plane.vertices.size(), 5u * 3u);
    int inside = 0;
    for (auto& v : plane.vertices) inside += std::abs(v.position.x) < 0.49f && std::abs(v.position.z) < 0.49f;
    EXPECT_EQ(inside, 3 * 1);

    MeshData box = engine::MakeBox({3, 1, 5});
    EXPECT_NEAR(Area(box), 6.0f, 1e-4f);
    // The x-y faces are cut 3 by 1, the y-z faces 1 by 5, the x-z faces 3 by 5.
    EXPECT_EQ(box.indices.size(), size_t(2 * (3 * 1 + 1 * 5 + 3 * 5)) * 6);

    struct Case {
        glm::vec3 size;
        glm::ivec3 cells;
    };
    const Case cases[] = {
        {{90, 1, 70}, {32, 1, 32}},                                  // capped
        {{24.4f, 2, 0.4f}, {13, 1, 1}}, {{4, 4, 4}, {2, 2, 2}},      // whole cells need no extra cut
        {{0, 0, 0}, {1, 1, 1}},         {{-6, 0.1f, 3}, {3, 1, 2}},  // a mirrored size still counts its length
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.x << "x" << c.size.y << "x" << c.size.z);
        glm::ivec3 cells = engine::GridCells(c.size, 2.0f, 32);
        EXPECT_EQ(cells.x, c.cells.x);
        EXPECT_EQ(cells.y, c.cells.y);
        EXPECT_EQ(cells.z, c.cells.z);
    }
}

TEST(ShapesTest, RunTimeMeshesFlattenAndSkipBadTriangles) {
    std::vector<glm::vec3> vertices{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    std::vector<int32_t> triangles{0, 1, 2, 0, 3, 9, 0, -1, 2, 0, 2, 3, 1};
    std::vector<engine::FlatVertex> flat;
    engine::FlattenMesh(vertices, {}, {}, triangles, flat);
    ASSERT_EQ(flat.size(), 6u);  // two good triangles; the trailing index is no triangle
    EXPECT_NEAR(flat[0].normal.y, 1.0f, 1e-5f);
    EXPECT_NEAR(flat[3].normal.z, 1.0f, 1e-5f);
    EXPECT_EQ(flat[4].position, glm::vec3(1, 0, 0));
    EXPECT_EQ(flat[4].uv, glm::vec2(0));

    // Given per vertex, normals and texture coordinates follow their vertex into each triangle;
    // a set that does not match the vertices one to one is not used.
    std::vector<glm::vec3> normals{{0, 1, 0}, {0, 0.6f, 0.8f}, {0.6f, 0.8f, 0}, {1, 0, 0}};
    std::vector<glm::vec2> uv{{0.5f, 0.5f}, {0.5f, 1}, {1, 0.5f}, {0, 0}};
    engine::FlattenMesh(vertices, normals, uv, triangles, flat);
    ASSERT_EQ(flat.size(), 6u);
    EXPECT_EQ(flat[1].normal, normals[1]);
    EXPECT_EQ(flat[2].uv, uv[2]);
    EXPECT_EQ(flat[5].normal, normals[3]);
    EXPECT_EQ(flat[5].uv, uv[3]);
    engine::FlattenMesh(vertices, {{0, 1, 0}}, {{1, 1}}, triangles, flat);
    EXPECT_NEAR(flat[3].normal.z, 1.0f, 1e-5f);
    EXPECT_EQ(flat[3].uv, glm::vec2(0));
}

}  // namespace
