// The vision cones: the sector's layout, cut-backs at obstacles, and when it is rebuilt.
#include <cmath>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "engine/view/MeshFilter.h"
#include "fixtures/game/guards/GuardScene.h"
#include "game/guards/CSNewVision.h"
#include "game/guards/csAreaVision.h"

namespace guards_test {
namespace {

MATCHER_P(Near, expected, "") { return glm::distance(arg, expected) < 1e-4f; }

// Degrees from the local x axis towards z.
float Bearing(glm::vec3 v) { return glm::degrees(std::atan2(v.z, v.x)); }

// How far out a texture coordinate lies: 0 at the centre (0.5, 0.5), 1 at the edge of the unit
// circle round it, where the renderer draws a cone's rim.
float Reach(glm::vec2 uv) { return glm::length(uv - glm::vec2(0.5f)) * 2; }

// What holds for any sector the holder shows, cut or not: one normal and one texture
// coordinate per vertex, every normal up, texture coordinates inside the unit square and
// out from the centre as far and the same way as their vertex (in parts of rango), the rim in
// increasing bearing, and a fan of triangles round the centre that winds counter-clockwise
// about the normals (as the renderer's shapes do), each joining neighbouring rim vertices.
void ExpectSectorShape(const engine::MeshFilter& mesh, int rango) {
    const size_t n = mesh.vertices.size();
    ASSERT_EQ(mesh.normals.size(), n);
    ASSERT_EQ(mesh.uv.size(), n);
    ASSERT_GE(n, 1u);
    EXPECT_THAT(mesh.vertices[0], Near(glm::vec3(0)));
    EXPECT_THAT(mesh.uv[0], Near(glm::vec2(0.5f)));
    for (size_t k = 0; k < n; ++k) {
        SCOPED_TRACE(testing::Message() << "vertex " << k);
        EXPECT_THAT(mesh.normals[k], Near(glm::vec3(0, 1, 0)));
        const glm::vec2 uv = mesh.uv[k];
        EXPECT_TRUE(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1) << uv.x << ", " << uv.y;
        const glm::vec3 v = mesh.vertices[k];
        EXPECT_NEAR(v.y, 0, 1e-5f);
        EXPECT_NEAR(Reach(uv) * static_cast<float>(rango), glm::length(v), 1e-4f);
        if (k >= 1) {
            const glm::vec2 out = uv - glm::vec2(0.5f);
            EXPECT_NEAR(out.x * v.z - out.y * v.x, 0, 1e-4f) << "not the vertex's way";
            EXPECT_GE(out.x * v.x + out.y * v.z, 0);
        }
        if (k >= 2) {
            EXPECT_GT(Bearing(v), Bearing(mesh.vertices[k - 1]));
        }
    }
    ASSERT_EQ(mesh.triangles.size() % 3, 0u);
    for (size_t t = 0; t < mesh.triangles.size(); t += 3) {
        SCOPED_TRACE(testing::Message() << "triangle " << t / 3);
        const int32_t a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
        for (int32_t i : {a, b, c}) ASSERT_TRUE(i >= 0 && static_cast<size_t>(i) < n) << i;
        EXPECT_EQ(c, 0);
        EXPECT_EQ(a - b, 1) << "rim vertices are neighbours";
        const glm::vec3 face = glm::cross(mesh.vertices[b] - mesh.vertices[a], mesh.vertices[c] - mesh.vertices[a]);
        const glm::vec3 normal = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
        if (glm::length(face) > 1e-9f) {
            EXPECT_GT(glm::dot(face, normal), 0);
        }
    }
}

class ConeTest : public GuardScene {
protected:
    engine::GameObject* cone = nullptr;
    engine::MeshFilter* mesh = nullptr;

    template <class Cone>
    Cone& AddCone(glm::vec3 position = {0, 0.05f, 0}) {
        if (!cone) {
            cone = &Object("Cone", position);
            mesh = &cone->AddComponent<engine::MeshFilter>();
        }
        return cone->AddComponent<Cone>();
    }
    // A solid box whose faces lie between min and max.
    void Wall(glm::vec3 min, glm::vec3 max) { Box(Object("Wall", (min + max) / 2.0f), max - min, false); }
    glm::vec3 Rim(int rango, float degrees) const {
        const float a = glm::radians(degrees);
        const float range = static_cast<float>(rango);
        return {range * std::cos(a), 0, range * std::sin(a)};
    }
};

TEST_F(ConeTest, SectorLayoutFollowsWidthAndRadius) {
    struct Case {
        const char* name;
        bool newVision;
        int angulo;  // 0: the default
        int rango;   // what the class defaults to
        size_t vertices;
        size_t triangles;
    };
    const Case cases[] = {
        {"csAreaVision defaults", false, 0, 5, 46, 44},
        {"CSNewVision defaults", true, 0, 1, 46, 44},
        {"one degree", false, 1, 5, 2, 0},
        {"two degrees", false, 2, 5, 3, 1},
        {"a half turn", true, 180, 1, 181, 179},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartScene(7);
        cone = nullptr;
        int rango = 0;
        if (c.newVision) {
            auto& vision = AddCone<CSNewVision>();
            if (c.angulo) vision.angulo = c.angulo;
            rango = vision.rango;
        } else {
            auto& vision = AddCone<csAreaVision>();
            if (c.angulo) vision.angulo = c.angulo;
            rango = vision.rango;
        }
        EXPECT_EQ(rango, c.rango);
        Frame();
        ASSERT_EQ(mesh->vertices.size(), c.vertices);
        EXPECT_EQ(mesh->triangles.size(), c.triangles * 3);
        ExpectSectorShape(*mesh, rango);
        // Unobstructed, the whole rim lies at the cone's range and at the rim of its texture,
        // from the local x axis round towards z, a degree apart.
        EXPECT_THAT(mesh->vertices[1], Near(glm::vec3(static_cast<float>(rango), 0, 0)));
        for (size_t k = 1; k < c.vertices; ++k) {
            SCOPED_TRACE(testing::Message() << "vertex " << k);
            EXPECT_NEAR(glm::length(mesh->vertices[k]), static_cast<float>(rango), 1e-4f);
            EXPECT_NEAR(Reach(mesh->uv[k]), 1, 1e-4f);
            if (k >= 2) {
                EXPECT_NEAR(Bearing(mesh->vertices[k]) - Bearing(mesh->vertices[k - 1]), 1, 1e-3f);
            }
        }
    }
}

TEST_F(ConeTest, WallCutsTheRimBackWithUvsFromTheCut) {
    // A wall 2 along x, from z -1 to 1: rims under 26.57° meet it, wider ones pass its end.
    Wall({2, -1, -1}, {2.2f, 2, 1});
    AddCone<csAreaVision>();
    Steps(1);
    ASSERT_EQ(mesh->vertices.size(), 46u);
    ExpectSectorShape(*mesh, 5);
    for (size_t k = 1; k < 46; ++k) {
        SCOPED_TRACE(testing::Message() << "vertex " << k);
        const glm::vec3 v = mesh->vertices[k];
        if (Bearing(v) < 26.5f) {
            EXPECT_NEAR(v.x, 2, 1e-4f) << "stops at the wall's face";
            EXPECT_LT(Reach(mesh->uv[k]), 0.99f);
        } else if (Bearing(v) > 26.6f) {
            EXPECT_NEAR(glm::length(v), 5, 1e-4f) << "passes the wall's end";
        }
    }
    // Cutting keeps each rim vertex on its own bearing.
    EXPECT_NEAR(Bearing(mesh->vertices[11]), 10, 1e-3f);
    EXPECT_NEAR(Bearing(mesh->vertices[45]), 44, 1e-3f);
    EXPECT_EQ(mesh->triangles.size(), 132u);
}

TEST_F(ConeTest, CutBackFollowsTheConeTurnedAndRaised) {
    // Turned 90° about y, local x runs along world -z and local z along world +x; a wall 2 away
    // along world x meets the wide end of the sector only.
    Wall({2, -1, -3}, {2.2f, 2, 3});
    cone = &Object("Cone", {0, 0.05f, 0});
    mesh = &cone->AddComponent<engine::MeshFilter>();
    cone->transform().SetEulerAngles({0, 90, 0});
    cone->AddComponent<csAreaVision>();
    Steps(1);
    // Local z points along world +x: the 44° rim reaches world x 5 sin 44 = 3.47 > 2.
    const glm::vec3 world = cone->transform().TransformPoint(mesh->vertices[45]);
    EXPECT_NEAR(world.x, 2, 1e-3f);
    EXPECT_THAT(mesh->vertices[1], Near(Rim(5, 0)));
}

TEST_F(ConeTest, RebuildsOnlyWhenTheConeMoved) {
    AddCone<csAreaVision>();
    Steps(1);
    uint64_t version = mesh->version();
    struct Case {
        const char* name;
        void (*change)(engine::Transform&);
        bool rebuilds;
    };
    const Case cases[] = {
        {"nothing", [](engine::Transform&) {}, false},
        {"moved 5e-6", [](engine::Transform& t) { t.SetPosition(t.position() + glm::vec3(5e-6f, 0, 0)); }, false},
        {"moved 1e-4", [](engine::Transform& t) { t.SetPosition(t.position() + glm::vec3(1e-4f, 0, 0)); }, true},
        {"turned 1°",
         [](engine::Transform& t) {
             t.Rotate({0, 1, 0});
         },
         true},
        {"same turn, negated", [](engine::Transform& t) { t.SetRotation(-t.rotation()); }, true},
        {"rescaled",
         [](engine::Transform& t) {
             t.SetLocalScale({2, 1, 2});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(cone->transform());
        Steps(3);
        EXPECT_EQ(mesh->version() != version, c.rebuilds);
        version = mesh->version();
    }
    EXPECT_EQ(mesh->uv.size(), 46u);
}

TEST_F(ConeTest, StandingConeIgnoresAWallUntilItMoves) {
    AddCone<csAreaVision>();
    Steps(1);
    Wall({2, -1, -1}, {2.2f, 2, 1});
    Steps(3);
    EXPECT_THAT(mesh->vertices[1], Near(Rim(5, 0)));
    cone->transform().Translate({0.01f, 0, 0});
    Steps(1);
    EXPECT_THAT(mesh->vertices[1], Near(glm::vec3(1.99f, 0, 0)));
}

TEST_F(ConeTest, SwitchedBackConeKeepsTheOtherMeshUntilMoved) {
    auto& wide = AddCone<csAreaVision>();
    auto& narrow = AddCone<CSNewVision>();
    Steps(1);
    narrow.SetEnabled(false);
    cone->transform().Translate({0.5f, 0, 0});
    Steps(1);
    EXPECT_THAT(mesh->vertices[1], Near(Rim(5, 0)));

    // Back to the narrow cone: it cached the pose before the move, so the move shows now.
    wide.SetEnabled(false);
    narrow.SetEnabled(true);
    Steps(1);
    EXPECT_THAT(mesh->vertices[1], Near(Rim(1, 0)));
    ExpectSectorShape(*mesh, 1);

    // Back to the wide one on a cone that has not moved since its own rebuild: no change, and
    // the texture coordinates still are the narrow mesh's.
    wide.SetEnabled(true);
    narrow.SetEnabled(false);
    cone->transform().Translate({-0.5f, 0, 0});
    cone->transform().Translate({0.5f, 0, 0});
    Steps(2);
    EXPECT_THAT(mesh->vertices[1], Near(Rim(1, 0)));
    ExpectSectorShape(*mesh, 1);
    EXPECT_NEAR(Reach(mesh->uv[1]), 1, 1e-4f);

    // Moved, the wide one cuts its own layout into the holder, texture coordinates and all.
    cone->transform().Translate({0.01f, 0, 0});
    Steps(1);
    EXPECT_THAT(mesh->vertices[1], Near(Rim(5, 0)));
    ExpectSectorShape(*mesh, 5);
}

TEST_F(ConeTest, TimeStoppedFreezesTheCone) {
    AddCone<csAreaVision>();
    Steps(1);
    const uint64_t version = mesh->version();
    engine::Time::SetTimeScale(0);
    cone->transform().Translate({1, 0, 0});
    Steps(5);
    EXPECT_EQ(mesh->version(), version);
}

// The shipped guard prefabs turn the cone so the middle of its sector lies along the guard's
// forward, whichever way the scene turns the guard.
TEST_F(ConeTest, GuardPrefabsShowTheConeWhereTheGuardLooks) {
    for (const char* prefab : {"Guard", "GuardPatrol"}) {
        SCOPED_TRACE(prefab);
        const std::string text = std::string(R"({"name": "T", "objects": [{"name": "G", "prefab": ")") + prefab +
                                 R"(", "transform": {"rotation": [0, 130, 0]}},
                                                {"name": "MainCamera", "components": [{"type": "Camera"}]}]})";
        engine.StartScene(engine.scenes().loader().LoadText(text, "prefab-test", 7));
        Frame();
        auto* guard = engine.scene()->Find("G");
        ASSERT_NE(guard, nullptr);
        auto* capsule = guard->GetComponent<engine::CapsuleCollider>();
        ASSERT_NE(capsule, nullptr);
        EXPECT_FLOAT_EQ(capsule->radius, 0.4f);
        EXPECT_FLOAT_EQ(capsule->height, 1.8f);
        auto* coneObject = engine.scene()->Find("G/Cone");
        ASSERT_NE(coneObject, nullptr);
        auto* coneMesh = coneObject->GetComponent<engine::MeshFilter>();
        ASSERT_NE(coneMesh, nullptr);
        ASSERT_EQ(coneMesh->vertices.size(), 92u) << "one rim vertex per degree across the sight fan";
        const glm::vec3 middle = coneObject->transform().TransformDirection(Rim(1, 45));
        EXPECT_NEAR(glm::dot(middle, guard->transform().forward()), 1, 1e-3f);
        EXPECT_GT(coneObject->transform().position().y, guard->transform().position().y);
    }
}

}  // namespace
}  // namespace guards_test
