// Whole frames of a level-sized scene in a 1280x720 window: walls, furniture, characters,
// vision cones rebuilt every frame, eight lamps and a HUD. Reports frames per second.
// TIPTOE_BENCH_SHOT=out.png also writes the last frame, to look at what was measured.
#include <cmath>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Png.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiLayout.h"
#include "engine/view/Camera.h"
#include "engine/view/Light.h"
#include "engine/view/MeshFilter.h"
#include "engine/view/MeshRenderer.h"

namespace {

using engine::GameObject;

// Assembles a fixed scene from code and times whole frames of it in a real window. Mesh creates
// the drawable objects and returns the renderer, so callers can add a material or figure flag;
// BuildLevel places everything and collects the cone meshes; BM_LevelFrame refills those cones
// before each frame. The cone pointers refer to components of the scene, so they may be used only
// while the engine that holds it lives.
engine::MeshRenderer& Mesh(engine::Scene& scene, const std::string& name, const std::string& shape, glm::vec3 at,
                           glm::vec3 size, glm::vec4 colour) {
    auto& object = scene.CreateObject(name);
    object.transform().SetPosition(at);
    auto& r = object.AddComponent<engine::MeshRenderer>();
    r.shape = shape;
    r.size = size;
    r.color = colour;
    return r;
}

// A fan of triangles in front of the guard, as the vision cones are.
void FillCone(engine::MeshFilter& cone, float sweepDegrees) {
    const int rays = 24;
    // Vertex 0 is the tip at the guard; the rim follows as vertices 1 to 25.
    std::vector<glm::vec3> vertices{{0, 0, 0}};
    std::vector<int32_t> triangles;
    for (int i = 0; i <= rays; ++i) {
        // Spans 60 degrees in 2.5 degree steps, from -30 to 30 around the sweep angle.
        float a = glm::radians(-30.0f + 60.0f * float(i) / rays + sweepDegrees);
        // The reach varies between 4.4 and 5.6 and shifts with the sweep, so the outline changes
        // as well as the direction.
        float reach = 5.0f + 0.6f * std::sin(float(i) * 0.7f + sweepDegrees * 0.1f);
        vertices.push_back({std::sin(a) * reach, 0, std::cos(a) * reach});
        // A triangle needs two rim points, so the first ray adds none. Ray 1 adds {0, 1, 2} and
        // ray 24 adds {0, 24, 25}, 24 triangles in all.
        if (i > 0) triangles.insert(triangles.end(), {0, i, i + 1});
    }
    cone.vertices = std::move(vertices);
    cone.triangles = std::move(triangles);
    // Comes after both arrays are replaced, so the change is announced with vertices and indices
    // that match.
    cone.MarkChanged();
}

void BuildLevel(engine::Scene& scene, std::vector<engine::MeshFilter*>& cones) {
    scene.SetSettings(engine::Json::parse(R"({
        "background": [0.12, 0.14, 0.2], "ambient": [0.42, 0.44, 0.52], "fog": {"density": 0.012},
        "materials": {"Wall": {"color": [0.78, 0.74, 0.68]}, "Floor": {"color": [0.36, 0.4, 0.46]},
                      "Crate": {"color": [0.62, 0.45, 0.28]}}})"));
    auto& camera = scene.CreateObject("Camera");
    camera.transform().SetPosition({0, 22, -16});
    camera.transform().SetEulerAngles({55, 0, 0});
    camera.AddComponent<engine::Camera>().fov = 50;
    Mesh(scene, "Floor", "box", {0, -0.1f, 0}, {32, 0.2f, 32}, {1, 1, 1, 1}).material = "Floor";
    // Each pass puts one unit-wide segment on each of the four sides, with t from -15.5 to 15.5:
    // 128 wall objects in all.
    for (int i = 0; i < 32; ++i) {
        float t = -15.5f + float(i);
        for (auto at : {glm::vec3(t, 1, -16), glm::vec3(t, 1, 16), glm::vec3(-16, 1, t), glm::vec3(16, 1, t)}) {
            Mesh(scene, "Wall", "box", at, {1, 2, 1}, {1, 1, 1, 1}).material = "Wall";
        }
    }
    for (int i = 0; i < 24; ++i) {
        const int column = i % 6, row = i / 6;
        glm::vec3 at{-12.0f + float(column) * 5, 0.5f, -10.0f + float(row) * 6};
        // Every third crate is a cylinder, which gives 8 cylinders and 16 boxes on a grid of 6 by
        // 4.
        Mesh(scene, "Crate", i % 3 ? "box" : "cylinder", at, {1.2f, 1, 1.2f}, {1, 1, 1, 1}).material = "Crate";
    }
    for (int i = 0; i < 6; ++i) {
        auto& guard =
            Mesh(scene, "Guard", "capsule", {-10.0f + float(i) * 4, 1, 3}, {0.8f, 1, 0.8f}, {0.25f, 0.35f, 0.75f, 1});
        guard.figure = true;  // drawn as a figure without an animator file
        // The cone is an object of its own, raised 0.05 above the floor surface at y = 0 so the
        // two don't lie in one plane. Its alpha of 0.35 lets the floor show through.
        auto& cone = Mesh(scene, "Cone", "mesh", {-10.0f + float(i) * 4, 0.05f, 3}, {1, 1, 1}, {1, 0.9f, 0.3f, 0.35f});
        cones.push_back(&cone.gameObject().AddComponent<engine::MeshFilter>());
    }
    Mesh(scene, "Player", "capsule", {0, 1, -6}, {0.8f, 1, 0.8f}, {0.9f, 0.45f, 0.2f, 1}).figure = true;
    for (int i = 0; i < 8; ++i) {
        auto& lamp = scene.CreateObject("Lamp");
        const int column = i % 4, row = i / 4;
        lamp.transform().SetPosition({-12.0f + float(column) * 8, 2.5f, -8.0f + float(row) * 14});
        auto& light = lamp.AddComponent<engine::Light>();
        light.color = {1, 0.85f, 0.6f, 1};
        light.range = 7;
    }
    auto& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    for (int i = 0; i < 4; ++i) {
        auto& button = scene.CreateObject("Button", &canvas);
        auto& rect = button.AddComponent<engine::RectTransform>();
        // Anchor and pivot share one corner, so the negative x offsets move the buttons inward
        // from the right edge. Steps of 100 with a width of 88 leave gaps of 12.
        rect.anchorMin = rect.anchorMax = rect.pivot = {1, 0};
        rect.pos = {-20.0f - float(i) * 100, 20};
        rect.size = {88, 88};
        auto& image = button.AddComponent<engine::Image>();
        image.sprite = i == 0 ? "pause" : i == 1 ? "info" : i == 2 ? "key" : "face-guard";
        button.AddComponent<engine::Button>();
        auto& label = scene.CreateObject("Label", &canvas);
        auto& labelRect = label.AddComponent<engine::RectTransform>();
        labelRect.anchorMin = labelRect.anchorMax = labelRect.pivot = {0, 0};
        // The step of 40 equals the label height, so the four lines stack without overlapping.
        labelRect.pos = {24, 24 + float(i) * 40};
        labelRect.size = {400, 40};
        auto& text = label.AddComponent<engine::Text>();
        text.text = "Level 3  keys 2/5";
        text.size = 30;
    }
}

void BM_LevelFrame(benchmark::State& state) {
    // Tested before the engine is created, because this benchmark asks for a window.
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    engine::EngineOptions options;
    options.headless = false;
    engine::Engine app(options);
    auto* render = app.Find<engine::RenderSystem>();
    if (!render || !render->hasWindow()) {
        state.SkipWithError("no window");
        return;
    }
    // With vsync on, the display's refresh rate would cap the result.
    render->SetVsync(false);
    std::vector<engine::MeshFilter*> cones;
    BuildLevel(app.StartEmptyScene("Arena"), cones);
    // Called before the loop to keep the start of the new components out of the first timed frame.
    app.StartNewComponents();
    float sweep = 0;
    for (auto _ : state) {
        sweep += 1.5f;
        // The cones swing 30 degrees to either side; at 1.5 degrees of phase per frame a full
        // swing takes 240 frames.
        for (auto* cone : cones) FillCone(*cone, std::sin(glm::radians(sweep)) * 30);
        app.RunFrame(1.0f / 60.0f);
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["meshes"] = render->drawnObjects();
    // Captured after the loop, so reading back and writing the image costs no measured time.
    if (const char* shot = std::getenv("TIPTOE_BENCH_SHOT")) {
        engine::WritePng(shot, 1280, 720, render->Capture(1280, 720));
    }
}
// Wall-clock time also counts waiting outside this thread's CPU time, and the fps rate is divided
// by it.
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
