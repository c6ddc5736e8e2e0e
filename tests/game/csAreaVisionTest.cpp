// The vision cones: the sector's layout, cut-backs at obstacles, and when it is rebuilt.
#include <cmath>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "engine/render/MeshFilter.h"
#include "fixtures/game/guards/GuardScene.h"
#include "game/guards/CSNewVision.h"
#include "game/guards/csAreaVision.h"

namespace guards_test {
namespace {

MATCHER_P(Near, expected, "") {
    return glm::distance(arg, expected) < 1e-4f;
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
    void Wall(glm::vec3 min, glm::vec3 max) {
        Box(Object("Wall", (min + max) / 2.0f), max - min, false);
    }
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
        size_t vertices;
        std::vector<int32_t> firstTriangles;
        size_t indices;
        glm::vec3 rim1;
    };
    const Case cases[] = {
        {"csAreaVision defaults", false, 0, 46, {2, 1, 0, 3, 2, 0}, 132, {5, 0, 0}},
        {"CSNewVision defaults", true, 0, 46, {2, 1, 0, 3, 2, 0}, 132, {1, 0, 0}},
        {"one degree", false, 1, 2, {}, 0, {5, 0, 0}},
        {"two degrees", false, 2, 3, {2, 1, 0}, 3, {5, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartScene(7);
        cone = nullptr;
        const std::vector<glm::vec2>* uv = nullptr;
        int rango = 0;
        if (c.newVision) {
            auto& vision = AddCone<CSNewVision>();
            if (c.angulo) vision.angulo = c.angulo;
            uv = &vision.meshUV();
            rango = vision.rango;
        } else {
            auto& vision = AddCone<csAreaVision>();
            if (c.angulo) vision.angulo = c.angulo;
            uv = &vision.meshUV();
            rango = vision.rango;
        }
        Frame();
        ASSERT_EQ(mesh->vertices.size(), c.vertices);
        ASSERT_EQ(uv->size(), c.vertices);
        EXPECT_EQ(mesh->triangles.size(), c.indices);
        EXPECT_EQ(std::vector<int32_t>(mesh->triangles.begin(),
                                       mesh->triangles.begin() + static_cast<long>(c.firstTriangles.size())),
                  c.firstTriangles);
        EXPECT_THAT(mesh->vertices[0], Near(glm::vec3(0)));
        EXPECT_THAT((*uv)[0], Near(glm::vec2(0.5f, 0.5f)));
        EXPECT_THAT(mesh->vertices[1], Near(c.rim1));
        EXPECT_THAT((*uv)[1], Near(glm::vec2(1, 0.5f)));
        // Rim vertex k at k - 1 degrees from x towards z, mapped from the square ±rango.
        for (size_t k = 1; k < c.vertices; ++k) {
            const glm::vec3 rim = Rim(rango, static_cast<float>(k - 1));
            EXPECT_THAT(mesh->vertices[k], Near(rim)) << "vertex " << k;
            EXPECT_THAT((*uv)[k], Near(glm::vec2((rim.x + rango) / (2.0f * rango), (rim.z + rango) / (2.0f * rango))));
        }
        for (size_t t = 0; t + 2 < c.indices; t += 3) {
            const int32_t k = static_cast<int32_t>(t / 3) + 1;
            EXPECT_EQ(mesh->triangles[t], k + 1);
            EXPECT_EQ(mesh->triangles[t + 1], k);
            EXPECT_EQ(mesh->triangles[t + 2], 0);
        }
    }
}

TEST_F(ConeTest, WallCutsTheRimBackWithUvsFromTheCut) {
    // A wall 2 along x, from z -1 to 1: rims under 26.57° meet it, wider ones pass its end.
    Wall({2, -1, -1}, {2.2f, 2, 1});
    auto& vision = AddCone<csAreaVision>();
    Steps(1);
    const auto& uv = vision.meshUV();
    for (int degrees : {0, 10, 26}) {
        SCOPED_TRACE(degrees);
        const glm::vec3 cut{2, 0, 2 * std::tan(glm::radians(static_cast<float>(degrees)))};
        EXPECT_THAT(mesh->vertices[static_cast<size_t>(degrees) + 1], Near(cut));
        EXPECT_THAT(uv[static_cast<size_t>(degrees) + 1], Near(glm::vec2((cut.x + 5) / 10, (cut.z + 5) / 10)));
    }
    for (int degrees : {27, 44}) {
        SCOPED_TRACE(degrees);
        const glm::vec3 rim = Rim(5, static_cast<float>(degrees));
        EXPECT_THAT(mesh->vertices[static_cast<size_t>(degrees) + 1], Near(rim));
        EXPECT_THAT(uv[static_cast<size_t>(degrees) + 1], Near(glm::vec2((rim.x + 5) / 10, (rim.z + 5) / 10)));
    }
    EXPECT_EQ(mesh->triangles.size(), 132u);
    EXPECT_EQ(mesh->triangles[0], 2);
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
    auto& vision = AddCone<csAreaVision>();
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
        {"turned 1°", [](engine::Transform& t) { t.Rotate({0, 1, 0}); }, true},
        {"same turn, negated", [](engine::Transform& t) { t.SetRotation(-t.rotation()); }, true},
        {"rescaled", [](engine::Transform& t) { t.SetLocalScale({2, 1, 2}); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(cone->transform());
        Steps(3);
        EXPECT_EQ(mesh->version() != version, c.rebuilds);
        version = mesh->version();
    }
    EXPECT_EQ(vision.meshUV().size(), 46u);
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

    // Back to the wide one on a cone that has not moved since its own rebuild: no change.
    wide.SetEnabled(true);
    narrow.SetEnabled(false);
    cone->transform().Translate({-0.5f, 0, 0});
    cone->transform().Translate({0.5f, 0, 0});
    Steps(2);
    EXPECT_THAT(mesh->vertices[1], Near(Rim(1, 0)));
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
                                 R"(", "transform": {"rotation": [0, 130, 0]}}]})";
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
        ASSERT_EQ(coneMesh->vertices.size(), 46u);
        const glm::vec3 middle = coneObject->transform().TransformDirection(Rim(1, 22));
        EXPECT_NEAR(glm::dot(middle, guard->transform().forward()), 1, 1e-3f);
        EXPECT_GT(coneObject->transform().position().y, guard->transform().position().y);
    }
}

} // namespace
} // namespace guards_test
