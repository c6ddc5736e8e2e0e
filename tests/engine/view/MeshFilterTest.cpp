// Run-time meshes and the look a renderer resolves from the scene's materials.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/view/MeshFilter.h"
#include "engine/view/MeshRenderer.h"
#include "engine/view/SceneLook.h"

namespace {

// The version tells a reader of the mesh that it has to be read again. Only inequality is checked,
// so the test does not fix how far or in which direction the number moves.
TEST(MeshFilterTest, EveryChangeMovesTheVersion) {
    engine::Engine e;
    auto& object = e.StartEmptyScene("Mesh").CreateObject("Cone");
    auto& filter = object.AddComponent<engine::MeshFilter>();
    uint64_t v0 = filter.version();
    filter.SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
    uint64_t v1 = filter.version();
    EXPECT_NE(v1, v0);
    // The vertices are open to direct writes, and MarkChanged is the call that announces such an
    // edit.
    filter.vertices[1].x = 2;
    filter.MarkChanged();
    EXPECT_NE(filter.version(), v1);
    uint64_t v2 = filter.version();
    struct NoRefs : engine::RefResolver {
        engine::GameObject* FindObject(std::string_view) override { return nullptr; }
    } none;
    // Setting the field by its registered name replaces the whole list, three points becoming two,
    // and moves the version with no MarkChanged from the caller.
    engine::Registry::Get()
        .Find("MeshFilter")
        ->FindField("vertices")
        ->set(filter, engine::Json::parse("[[0,0,0],[1,1,1]]"), none);
    EXPECT_NE(filter.version(), v2);
    EXPECT_EQ(filter.vertices.size(), 2u);
}

// Resolving works property by property: what the named material defines wins, and whatever it
// leaves out comes from the renderer.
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
    // Alarm gives three colour channels, so its alpha becomes 1, while the fourth channel of Glass
    // is kept as 0.3. Glass has no emissive and keeps the renderer's 0.1; Glow has no colour and
    // keeps the renderer's. An empty name, an unknown name and settings without materials all fall
    // back to the renderer's own look without an error.
    const Case cases[] = {
        {"no material", "", settings, {0.2f, 0.4f, 0.6f, 1}, 0.1f},
        {"defined", "Alarm", settings, {1, 0, 0, 1}, 0.8f},
        {"with alpha, own glow", "Glass", settings, {0.5f, 0.7f, 1, 0.3f}, 0.1f},
        {"glow only, own colour", "Glow", settings, {0.2f, 0.4f, 0.6f, 1}, 2},
        {"undefined name", "Missing", settings, {0.2f, 0.4f, 0.6f, 1}, 0.1f},
        {"scene without materials", "Alarm", engine::Json::object(), {0.2f, 0.4f, 0.6f, 1}, 0.1f},
    };
    // One renderer serves all the cases, with only its material name changing, so this also shows
    // that Resolve leaves the renderer's own colour and emissive alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        renderer.material = c.material;
        engine::SurfaceLook look = engine::SceneLook::Parse(c.settings).Resolve(renderer);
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
    // A valid shape goes in first, so the last check can tell that a refused value leaves the
    // earlier one in place.
    shape->set(renderer, "sphere", none);
    EXPECT_EQ(renderer.shape, "sphere");
    try {
        shape->set(renderer, "teapot", none);
        // Reached only when set did not throw; FAIL records the failure and returns from the test.
        FAIL() << "teapot accepted";
    } catch (const engine::FieldError& error) {
        // The message has to quote the refused value, so that whoever wrote the scene data can
        // find it.
        EXPECT_NE(std::string(error.what()).find("teapot"), std::string::npos) << error.what();
    }
    EXPECT_EQ(renderer.shape, "sphere");
}

}  // namespace
