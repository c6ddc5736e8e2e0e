// Shape meshes, run-time meshes and the look a renderer resolves from the scene's materials.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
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
        {{90, 1, 70}, {32, 1, 32}},   // capped
        {{24.4f, 2, 0.4f}, {13, 1, 1}},
        {{4, 4, 4}, {2, 2, 2}},       // whole cells need no extra cut
        {{0, 0, 0}, {1, 1, 1}},
        {{-6, 0.1f, 3}, {3, 1, 2}},   // a mirrored size still counts its length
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
    std::vector<engine::MeshVertex> flat;
    engine::FlattenMesh(vertices, triangles, flat);
    ASSERT_EQ(flat.size(), 6u);  // two good triangles; the trailing index is no triangle
    EXPECT_NEAR(flat[0].normal.y, 1.0f, 1e-5f);
    EXPECT_NEAR(flat[3].normal.z, 1.0f, 1e-5f);
    EXPECT_EQ(flat[4].position, glm::vec3(1, 0, 0));
}

TEST(MeshFilterTest, EveryChangeMovesTheVersion) {
    engine::Engine e;
    auto& object = e.StartEmptyScene("Mesh").CreateObject("Cone");
    auto& filter = object.AddComponent<engine::MeshFilter>();
    uint64_t v0 = filter.version();
    filter.SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
    uint64_t v1 = filter.version();
    EXPECT_NE(v1, v0);
    filter.vertices[1].x = 2;
    filter.MarkChanged();
    EXPECT_NE(filter.version(), v1);
    uint64_t v2 = filter.version();
    struct NoRefs : engine::RefResolver {
        engine::GameObject* FindObject(std::string_view) override { return nullptr; }
    } none;
    engine::Registry::Get().Find("MeshFilter")->FindField("vertices")->set(filter, engine::Json::parse("[[0,0,0],[1,1,1]]"), none);
    EXPECT_NE(filter.version(), v2);
    EXPECT_EQ(filter.vertices.size(), 2u);
}

TEST(MaterialTest, SceneMaterialsOverrideTheRenderersOwnLook) {
    engine::Json settings = engine::Json::parse(R"({
        "materials": {
            "Alarm": {"color": [1, 0, 0], "emissive": 0.8},
            "Glass": {"color": [0.5, 0.7, 1, 0.3]},
            "Glow": {"emissive": 2}
        }})");
    engine::Engine e;
    auto& object = e.StartEmptyScene("Looks").CreateObject("Lamp");
    auto& renderer = object.AddComponent<engine::MeshRenderer>();
    renderer.color = {0.2f, 0.4f, 0.6f, 1};
    renderer.emissive = 0.1f;
    struct Case {
        const char* name;
        std::string material;
        engine::Json settings;
        glm::vec4 colour;
        float emissive;
    };
    const Case cases[] = {
        {"no material", "", settings, {0.2f, 0.4f, 0.6f, 1}, 0.1f},
        {"defined", "Alarm", settings, {1, 0, 0, 1}, 0.8f},
        {"with alpha, own glow", "Glass", settings, {0.5f, 0.7f, 1, 0.3f}, 0.1f},
        {"glow only, own colour", "Glow", settings, {0.2f, 0.4f, 0.6f, 1}, 2},
        {"undefined name", "Missing", settings, {0.2f, 0.4f, 0.6f, 1}, 0.1f},
        {"scene without materials", "Alarm", engine::Json::object(), {0.2f, 0.4f, 0.6f, 1}, 0.1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        renderer.material = c.material;
        engine::SurfaceLook look = engine::ResolveLook(renderer, c.settings);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(look.color[i], c.colour[i]) << "channel " << i;
        EXPECT_FLOAT_EQ(look.emissive, c.emissive);
    }
}

TEST(MaterialTest, UnknownShapeIsRefusedByName) {
    engine::Engine e;
    auto& object = e.StartEmptyScene("Looks").CreateObject("Thing");
    auto& renderer = object.AddComponent<engine::MeshRenderer>();
    struct NoRefs : engine::RefResolver {
        engine::GameObject* FindObject(std::string_view) override { return nullptr; }
    } none;
    const auto* shape = engine::Registry::Get().Find("MeshRenderer")->FindField("shape");
    shape->set(renderer, "sphere", none);
    EXPECT_EQ(renderer.shape, "sphere");
    try {
        shape->set(renderer, "teapot", none);
        FAIL() << "teapot accepted";
    } catch (const engine::FieldError& error) {
        EXPECT_NE(std::string(error.what()).find("teapot"), std::string::npos) << error.what();
    }
    EXPECT_EQ(renderer.shape, "sphere");
}

}  // namespace
