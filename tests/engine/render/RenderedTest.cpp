// Pictures through the real window and GL (software GL under Xvfb): the known objects'
// colours show where the camera projects them. Skipped when there is no display.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiLayout.h"
#include "engine/view/Camera.h"
#include "engine/view/Light.h"
#include "engine/view/MeshFilter.h"
#include "engine/view/MeshRenderer.h"

#include <unistd.h>

namespace {

using engine::GameObject;
using engine::Json;

// The size of the captured picture. At indexes by it and Shoot passes it on as the screen size, so
// projected points and pixels agree.
constexpr int kW = 1280, kH = 720;

struct Rgb {
    int r, g, b;
};

engine::EngineOptions Windowed() {
    engine::EngineOptions options;
    options.headless = false;
    return options;
}

// A test places objects with Object or Mesh, calls Shoot to fill `pixels`, then samples them with
// Seen (a world point) or At (a screen point). Changes to the scene or the camera show in the
// samples after the next Shoot.
class RenderedTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip leaves SetUp with `app` still null; the test body does not run, and TearDown's
        // reset of a null pointer does nothing.
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
        engine::Input::Reset();
        app = std::make_unique<engine::Engine>(Windowed());
        scene = &app->StartEmptyScene("Rendered");
        render = app->Find<engine::RenderSystem>();
        ASSERT_NE(render, nullptr);
        ASSERT_TRUE(render->hasWindow());
        // Some tests shoot 40 times in a row; without this they could wait for the display at each
        // frame.
        render->SetVsync(false);
        scene->SetSettings(Json::parse(R"({"background": [0.1, 0.1, 0.1], "ambient": [0.5, 0.5, 0.5]})"));
        // Looking 58 degrees down from 11 up and 7 back, the view's centre meets the ground at z =
        // 11 / tan(58) - 7, about -0.1, so close to the origin.
        camera = &Object("Camera", {0, 11, -7}, {58, 0, 0}).AddComponent<engine::Camera>();
        camera->fov = 50;
    }
    void TearDown() override {
        app.reset();
        // Input is static state that outlives the engine: a key injected by one test, such as F3,
        // would otherwise reach the next.
        engine::Input::Reset();
    }

    // Angles are in degrees. The scene owns the object; the reference is for setting it up
    // further.
    GameObject& Object(const std::string& name, glm::vec3 position, glm::vec3 euler = {0, 0, 0}) {
        auto& object = scene->CreateObject(name);
        object.transform().SetPosition(position);
        object.transform().SetEulerAngles(euler);
        return object;
    }
    // The dimensions go into the renderer's size and the transform's scale is left alone. Callers
    // keep the returned renderer to change its look or position later.
    engine::MeshRenderer& Mesh(const std::string& name, const std::string& shape, glm::vec3 position, glm::vec3 size,
                               glm::vec4 colour) {
        auto& renderer = Object(name, position).AddComponent<engine::MeshRenderer>();
        renderer.shape = shape;
        renderer.size = size;
        renderer.color = colour;
        return renderer;
    }
    // Centred at -0.1 and 0.2 thick, the box has its top at y = 0, so ground points in the tests
    // are given with y = 0.
    void Ground(glm::vec4 colour) { Mesh("Ground", "box", {0, -0.1f, 0}, {30, 0.2f, 30}, colour); }

    // Draws a frame through the engine, then reads one back.
    void Shoot() {
        // Objects made since the last shot have their components started before the frame that
        // should show them.
        app->StartNewComponents();
        app->RunFrame(1.0f / 60.0f);
        pixels = render->Capture(kW, kH);
        // A failed ASSERT leaves just this function. Callers wrap Shoot in ASSERT_NO_FATAL_FAILURE
        // so that the test stops too, before it samples a picture of the wrong size.
        ASSERT_EQ(pixels.size(), size_t(kW) * kH * 4);
        engine::Input::SetScreenSize({kW, kH});
    }
    // Rows lie one after another at 4 bytes a pixel: (500, 360) starts at (360 * 1280 + 500) * 4 =
    // 1845200. Points outside the picture are clamped and read its nearest edge pixel, so a wrong
    // projection gives a colour, not a crash.
    Rgb At(glm::vec2 p) const {
        int x = std::clamp(int(p.x), 0, kW - 1), y = std::clamp(int(p.y), 0, kH - 1);
        size_t i = (size_t(y) * kW + size_t(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // Projects with the camera as it stands now but reads the last picture, so a moved camera
    // needs a Shoot first. A depth of zero or less means the point is not in front of the camera
    // and its screen position says nothing.
    Rgb Seen(glm::vec3 world) const {
        glm::vec3 p = camera->WorldToScreenPoint(world);
        EXPECT_GT(p.z, 0);
        return At({p.x, p.y});
    }

    // Owns the engine. The three pointers below point into it and dangle once TearDown resets it.
    std::unique_ptr<engine::Engine> app;
    engine::Scene* scene = nullptr;
    engine::RenderSystem* render = nullptr;
    engine::Camera* camera = nullptr;
    // The last capture as RGBA bytes, replaced by the next one.
    std::vector<uint8_t> pixels;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

// The channel must reach twice each other channel plus 20, and exceed 60. With red 200, green 80
// passes (180) and green 95 does not (210). The floor of 60 turns down near-black pixels such as
// 50, 10, 10, which pass the ratio.
bool Dominant(const Rgb& c, int channel) {
    int v[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) {
        if (i != channel && v[channel] < v[i] * 2 + 20) return false;
    }
    return v[channel] > 60;
}

TEST_F(RenderedTest, KnownObjectsShowTheirColoursWhereTheCameraSeesThem) {
    Ground({0.5f, 0.5f, 0.5f, 1});
    auto& box = Mesh("RedBox", "box", {-2.5f, 0.5f, 0}, {1.5f, 1, 1.5f}, {0.9f, 0.1f, 0.1f, 1});
    Mesh("BlueSphere", "sphere", {2.5f, 0.75f, 0}, {1.5f, 1.5f, 1.5f}, {0.1f, 0.2f, 0.95f, 1});
    ASSERT_NO_FATAL_FAILURE(Shoot());

    // The box is 1 high around y = 0.5, so this is the middle of its top face.
    Rgb red = Seen({-2.5f, 1, 0});
    Rgb blue = Seen({2.5f, 0.75f, 0});
    // A spot away from both objects. Its grey must stay grey: red and blue may differ by less than
    // 25.
    Rgb ground = Seen({0, 0, 4});
    EXPECT_TRUE(Dominant(red, 0)) << red;
    EXPECT_TRUE(Dominant(blue, 2)) << blue;
    EXPECT_LT(std::abs(ground.r - ground.b), 25) << ground;
    EXPECT_GT(ground.g, 40) << ground;

    // The game swaps materials at run time; an undefined name keeps the renderer's colour.
    scene->SetSettings(Json::parse(R"({"materials": {"Alarm": {"color": [0.1, 0.9, 0.1]}}})"));
    // The renderer's own colour stays red, so green can come from the material alone, and red must
    // return once the name finds nothing.
    box.material = "Alarm";
    ASSERT_NO_FATAL_FAILURE(Shoot());
    EXPECT_TRUE(Dominant(Seen({-2.5f, 1, 0}), 1)) << Seen({-2.5f, 1, 0});
    box.material = "Undefined";
    ASSERT_NO_FATAL_FAILURE(Shoot());
    EXPECT_TRUE(Dominant(Seen({-2.5f, 1, 0}), 0)) << Seen({-2.5f, 1, 0});
}

TEST_F(RenderedTest, TranslucentMeshesBlendOverWhatLiesBehindThem) {
    // Nearly black, so that the brightness in the samples comes from the meshes.
    Ground({0.02f, 0.02f, 0.02f, 1});
    // Listed before the sphere: drawn in scene order with depth writes, it would hide it.
    Mesh("Cone", "plane", {2.5f, 2.5f, 0}, {3, 1, 3}, {1, 1, 0, 0.5f});
    Mesh("BlueSphere", "sphere", {2.5f, 0.75f, 0}, {1.5f, 1.5f, 1.5f}, {0.1f, 0.2f, 0.95f, 1});
    ASSERT_NO_FATAL_FAILURE(Shoot());
    // The line from the camera to the sphere's centre crosses the sheet's height at about x 2.1, z
    // -1.2, inside its 3x3 extent. The sphere has little red of its own, so red here means the
    // sheet was blended in, and blue means the sphere was not hidden.
    Rgb mixed = Seen({2.5f, 0.75f, 0});
    EXPECT_GT(mixed.b, 50) << mixed;
    EXPECT_GT(mixed.r, 50) << mixed;
    // Seen from below too: both sides draw.
    camera->transform().SetPosition({2.5f, 0.3f, -4});
    // A negative pitch looks up: from y = 0.3 the sheet's underside is now in view, with the
    // sphere out of the line of sight.
    camera->transform().SetEulerAngles({-30, 0, 0});
    ASSERT_NO_FATAL_FAILURE(Shoot());
    Rgb under = Seen({2.5f, 2.5f, 0});
    EXPECT_GT(under.r, under.b + 20) << under;
    EXPECT_GT(under.g, under.b + 20) << under;
}

// A run-time mesh with texture coordinates reads as a view: strongest near its centre, fainter
// out towards its reach, with a brighter line along the rim. Without them it is one flat tint.
TEST_F(RenderedTest, TexturedRunTimeMeshesFadeTowardsABrightRim) {
    Ground({0.02f, 0.02f, 0.02f, 1});
    // The shape "mesh" takes its triangles from the MeshFilter added next to the renderer.
    auto& renderer = Mesh("Cone", "mesh", {0, 0.05f, 0}, {1, 1, 1}, {1, 0.2f, 0.1f, 0.5f});
    auto& filter = renderer.gameObject().AddComponent<engine::MeshFilter>();
    // A disc of radius 3 as a fan, mapped like a vision cone: the square ±3 onto 0..1.
    std::vector<glm::vec3> vertices{{0, 0, 0}};
    std::vector<glm::vec2> uv{{0.5f, 0.5f}};
    std::vector<int32_t> triangles;
    // Both 0 and 360 are included: 73 rim points, the last on top of the first, close the fan with
    // 72 triangles.
    for (int a = 0; a <= 360; a += 5) {
        float r = glm::radians(static_cast<float>(a));
        vertices.push_back({3 * std::cos(r), 0, 3 * std::sin(r)});
        // Maps x and z from -3..3 to 0..1, so the centre lands on 0.5, 0.5 and the rim lies 0.5
        // away from it.
        uv.push_back({(vertices.back().x + 3) / 6, (vertices.back().z + 3) / 6});
        // The first rim point has no neighbour yet. After it, the order newest, previous, centre
        // winds the triangle upwards, in agreement with the normals given below.
        if (a > 0)
            triangles.insert(triangles.end(),
                             {static_cast<int32_t>(vertices.size() - 1), static_cast<int32_t>(vertices.size() - 2), 0});
    }
    std::vector<glm::vec3> up(vertices.size(), glm::vec3(0, 1, 0));
    filter.SetMesh(vertices, triangles, up, uv);
    ASSERT_NO_FATAL_FAILURE(Shoot());
    // The three samples lie at 0.1, 0.6 and 0.99 of the radius: near the centre, in the faded part
    // and on the rim line.
    Rgb centre = Seen({0.3f, 0.05f, 0});
    Rgb middle = Seen({1.8f, 0.05f, 0});
    Rgb rim = Seen({2.97f, 0.05f, 0});
    EXPECT_GT(centre.r, middle.r + 15) << centre << " " << middle;
    EXPECT_GT(rim.r, middle.r + 25) << rim << " " << middle;
    EXPECT_GT(rim.g, middle.g + 15) << rim << " " << middle;

    // The same triangles without normals or texture coordinates: centre and rim may now differ by
    // less than 12 where the fade made a clear step.
    filter.SetMesh(vertices, triangles);
    ASSERT_NO_FATAL_FAILURE(Shoot());
    Rgb flatCentre = Seen({0.3f, 0.05f, 0});
    Rgb flatRim = Seen({2.97f, 0.05f, 0});
    EXPECT_LT(std::abs(flatCentre.r - flatRim.r), 12) << flatCentre << " " << flatRim;
    EXPECT_GT(flatCentre.r, 60) << flatCentre;
}

TEST_F(RenderedTest, ShadowsFollowWhatMovesWhileStillCastersKeepTheirs) {
    // Must stay the same direction as in the settings below, since the expected shadow places are
    // worked out from it. A slab at height 1.5 shifts its shadow by 1.5 * (0.5, 0.3): the one at
    // (-3, 2) falls on (-2.25, 2.45).
    const glm::vec3 sun = glm::normalize(glm::vec3(0.5f, -1, 0.3f));
    scene->SetSettings(
        Json::parse(R"({"ambient": [0.2, 0.2, 0.2], "sun": {"direction": [0.5, -1, 0.3], "intensity": 1}})"));
    Ground({0.8f, 0.8f, 0.8f, 1});
    // Slabs up on thin air cast their shadow onto open ground along the sun.
    auto shadowOf = [&](glm::vec3 slab) { return slab + sun * (slab.y / -sun.y); };
    // The sum of the three channels, 0 to 765, is enough to tell shade from light on a grey
    // ground.
    auto brightness = [&](glm::vec3 world) {
        Rgb c = Seen(world);
        return c.r + c.g + c.b;
    };
    glm::vec3 stillAt{-3, 1.5f, 2}, movingFrom{2, 1.5f, -1}, movingTo{4, 1.5f, 4};
    Mesh("Still", "box", stillAt, {1.2f, 0.2f, 1.2f}, {0.9f, 0.1f, 0.1f, 1});
    auto& moving = Mesh("Moving", "box", movingFrom, {1.2f, 0.2f, 1.2f}, {0.1f, 0.2f, 0.9f, 1});
    // Long enough for both to count as holding still.
    for (int i = 0; i < 40; ++i) ASSERT_NO_FATAL_FAILURE(Shoot());
    // Open ground clear of all the shadows, used as the measure below. With 400 here, shade has to
    // be under 300 and lit ground over 360; what lies between fails both ways.
    int lit = brightness({-1, 0, -3});
    EXPECT_LT(brightness(shadowOf(stillAt)), lit * 3 / 4);
    EXPECT_LT(brightness(shadowOf(movingFrom)), lit * 3 / 4);
    // Shows that the target is lit before the slab gets there, so darkness after the move is the
    // slab's.
    EXPECT_GT(brightness(shadowOf(movingTo)), lit * 9 / 10);

    // One frame after the move the shadow has gone along, and the still one stays.
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        moving.transform().SetPosition(frame % 2 ? movingFrom : movingTo);
        ASSERT_NO_FATAL_FAILURE(Shoot());
        glm::vec3 now = frame % 2 ? movingFrom : movingTo, before = frame % 2 ? movingTo : movingFrom;
        EXPECT_LT(brightness(shadowOf(now)), lit * 3 / 4);
        // The place just left must be lit again: a stale shadow kept from the frame before would
        // show here.
        EXPECT_GT(brightness(shadowOf(before)), lit * 9 / 10);
        EXPECT_LT(brightness(shadowOf(stillAt)), lit * 3 / 4);
    }
}

TEST_F(RenderedTest, StillMeshesMergedLookAsTheyDidDrawnAlone) {
    scene->SetSettings(Json::parse(
        R"({"ambient": [0.3, 0.3, 0.3], "sun": {"direction": [0.4, -1, 0.6], "intensity": 1}, "fog": {"density": 0.01}})"));
    Ground({0.7f, 0.7f, 0.6f, 1});
    // Every shape, turned and stretched, one-sided and two-sided, one glowing, lit by a lamp.
    auto& turned = Mesh("Turned", "box", {-3, 0.6f, 1}, {2.5f, 0.6f, 0.8f}, {0.9f, 0.2f, 0.1f, 1});
    turned.transform().SetEulerAngles({0, 35, 20});
    Mesh("Ball", "sphere", {2.5f, 0.8f, -1}, {1.6f, 1.0f, 1.2f}, {0.1f, 0.3f, 0.9f, 1});
    auto& post = Mesh("Post", "cylinder", {0, 1, 3}, {0.6f, 2, 0.6f}, {0.2f, 0.8f, 0.3f, 1});
    post.emissive = 0.6f;
    Mesh("Pill", "capsule", {4, 1, 3}, {0.8f, 1, 0.8f}, {0.8f, 0.8f, 0.1f, 1});
    Mesh("Sheet", "plane", {-1, 0.05f, -3}, {3, 1, 2}, {0.6f, 0.1f, 0.7f, 1});
    auto& lamp = Object("Lamp", {1, 1.5f, 0}).AddComponent<engine::Light>();
    lamp.kind = "point";
    lamp.range = 4;
    lamp.intensity = 1.2f;

    ASSERT_NO_FATAL_FAILURE(Shoot());  // nothing has held still yet: each drawn alone
    // A copy, because the following shots overwrite `pixels`.
    std::vector<uint8_t> alone = pixels;
    for (int i = 0; i < 40; ++i) ASSERT_NO_FATAL_FAILURE(Shoot());
    // Counts pixels, not channels: the break stops at the first channel that is off by more than
    // 6. The limit is 921600 / 2000 = 460 pixels.
    int differing = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(int(pixels[i + c]) - int(alone[i + c])) > 6) {
                ++differing;
                break;
            }
        }
    }
    // Rounding may tip a pixel on an edge; a wrong transform, normal or look shows in thousands.
    EXPECT_LT(differing, kW * kH / 2000) << differing << " pixels changed once the meshes held still";

    // A still mesh that changes its look or its place is drawn so at once.
    post.color = {0.9f, 0.1f, 0.9f, 1};
    // One mesh changes colour and another changes place after both have held still, and a single
    // shot has to show both.
    turned.transform().SetPosition({-3, 0.6f, -6});
    ASSERT_NO_FATAL_FAILURE(Shoot());
    // The top of the post, which is 2 high around y = 1.
    Rgb recoloured = Seen({0, 2, 3});
    EXPECT_GT(recoloured.r, recoloured.g + 60) << recoloured;
    EXPECT_FALSE(Dominant(Seen({-3, 1.2f, 1}), 0)) << "the box left " << Seen({-3, 1.2f, 1});
    EXPECT_TRUE(Dominant(Seen({-3, 1.2f, -6}), 0)) << "the box reached " << Seen({-3, 1.2f, -6});
}

TEST_F(RenderedTest, WhatLiesOutOfViewIsLeftOutYetCastsItsShadowAndShowsOnceTheViewTurnsToIt) {
    // With this slope a shadow moves two units along x for each unit of height: the slab at x -15,
    // y 3 throws it to x -9, which the camera sees.
    const glm::vec3 sun = glm::normalize(glm::vec3(2, -1, 0));
    scene->SetSettings(
        Json::parse(R"({"ambient": [0.2, 0.2, 0.2], "sun": {"direction": [2, -1, 0], "intensity": 1}})"));
    Ground({0.8f, 0.8f, 0.8f, 1});
    // A slab up on thin air past the view's left edge, its shadow thrown well into the view.
    glm::vec3 slab{-15, 3, 0};
    Mesh("Slab", "box", slab, {2, 0.2f, 2}, {0.9f, 0.1f, 0.1f, 1});
    glm::vec3 shadow = slab + sun * (slab.y / -sun.y);
    for (int i = 0; i < 40; ++i) ASSERT_NO_FATAL_FAILURE(Shoot());  // it holds still: in the merged batch
    // Checks the four corners of the slab's top, since the centre alone could be out of view while
    // an edge still reached in.
    for (float dx : {-1.0f, 1.0f}) {
        for (float dz : {-1.0f, 1.0f}) {
            EXPECT_LT(camera->WorldToScreenPoint(slab + glm::vec3(dx, 0.1f, dz)).x, 0) << "the slab is out of view";
        }
    }
    // The count leaves out the slab although it still casts its shadow, so it tells what the
    // camera's view draws, not what the shadows need.
    EXPECT_EQ(render->drawnObjects(), 1) << "only the ground is drawn";
    auto brightness = [&](glm::vec3 world) {
        Rgb c = Seen(world);
        return c.r + c.g + c.b;
    };
    // Compared with open ground on the other side of the view, under the same sun.
    EXPECT_LT(brightness(shadow), brightness({2, 0, 0}) * 3 / 4) << "its shadow falls in the view all the same";

    // The view goes over to it: the slab shows in the next frame, in its own colour.
    camera->transform().SetPosition({-12, 11, -7});
    // One shot is enough: what is in view has to be decided from the camera's present position,
    // even for meshes that have long held still.
    ASSERT_NO_FATAL_FAILURE(Shoot());
    EXPECT_EQ(render->drawnObjects(), 2);
    EXPECT_TRUE(Dominant(Seen(slab + glm::vec3(0, 0.1f, 0)), 0)) << Seen(slab + glm::vec3(0, 0.1f, 0));
}

TEST_F(RenderedTest, PointLightsLightTheirSurroundingsUntilDeactivated) {
    // Without sun, ambient light or a bright background, the ground can be lit by the lamps alone.
    scene->SetSettings(Json::parse(R"({"background": [0, 0, 0], "ambient": [0, 0, 0], "sun": {"intensity": 0}})"));
    Ground({0.8f, 0.8f, 0.8f, 1});
    std::vector<GameObject*> lamps;
    std::vector<glm::vec3> spots;
    for (int i = 0; i < 10; ++i) {
        // Two rows of five, 3 apart along x and 4 along z: lamp 7 is column 2 of row 1, at x 0, z
        // 3.
        const int column = i % 5, row = i / 5;
        glm::vec3 spot{-6.0f + 3.0f * float(column), 0, -1.0f + 4.0f * float(row)};
        // At 0.6 up and with a range of 1.2 a lamp reaches the ground below it but not its
        // neighbours' spots, over 3 away. A lit spot therefore proves its own lamp works, for all
        // ten at once.
        auto& lamp = Object("Lamp" + std::to_string(i), spot + glm::vec3(0, 0.6f, 0));
        auto& light = lamp.AddComponent<engine::Light>();
        light.kind = "point";
        light.range = 1.2f;
        light.intensity = 1.5f;
        lamps.push_back(&lamp);
        spots.push_back(spot);
    }
    ASSERT_NO_FATAL_FAILURE(Shoot());
    for (size_t i = 0; i < spots.size(); ++i) {
        SCOPED_TRACE("lamp " + std::to_string(i));
        EXPECT_GT(Seen(spots[i]).g, 60) << Seen(spots[i]);
    }
    // The nearest lamps are about 2.6 away, more than twice their range.
    EXPECT_LT(Seen({-4.5f, 0, 1}).g, 15) << "between the lamps";

    lamps[3]->SetActive(false);
    ASSERT_NO_FATAL_FAILURE(Shoot());
    // Darkness here together with light at the next spot shows that one lamp went out and the
    // others did not.
    EXPECT_LT(Seen(spots[3]).g, 15) << Seen(spots[3]);
    EXPECT_GT(Seen(spots[4]).g, 60) << Seen(spots[4]);
}

TEST_F(RenderedTest, UiImagesDrawOverTheSceneWithTheirFill) {
    Ground({0.5f, 0.5f, 0.5f, 1});
    auto& canvas = scene->CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    auto& bar = scene->CreateObject("Bar", &canvas);
    // No position is set, and the checks below count on the rectangle sitting in the middle of the
    // screen.
    auto& rect = bar.AddComponent<engine::RectTransform>();
    rect.size = {400, 100};
    auto& image = bar.AddComponent<engine::Image>();
    image.color = {0, 1, 0, 1};
    image.fill = "horizontal";
    image.SetFillAmount(0.5f);
    ASSERT_NO_FATAL_FAILURE(Shoot());
    // Centred 400x100 at 1280x720: x 440..840; half filled to 640.
    EXPECT_TRUE(Dominant(At({500, 360}), 1)) << At({500, 360});
    // Inside the bar but right of the fill's end at 640, so the scene shows through. The check
    // after it lies above the bar, whose rows run from 310 to 410.
    EXPECT_FALSE(Dominant(At({780, 360}), 1)) << At({780, 360});
    EXPECT_FALSE(Dominant(At({500, 250}), 1)) << At({500, 250});

    // A pressed button darkens its image.
    Rgb up = At({500, 360});
    bar.AddComponent<engine::Button>().SetPressed(true);
    ASSERT_NO_FATAL_FAILURE(Shoot());
    Rgb down = At({500, 360});
    // Still clearly green, but at least 40 darker: pressing tints the image and does not replace
    // its colour.
    EXPECT_TRUE(Dominant(down, 1)) << down;
    EXPECT_LT(down.g, up.g - 40) << up << " pressed " << down;
}

TEST_F(RenderedTest, CharactersShowWhichWayTheyFace) {
    // A blue floor against an orange figure lets the comparison of red and blue tell one from the
    // other.
    Ground({0.1f, 0.1f, 0.35f, 1});
    camera->transform().SetPosition({0, 10, 0});
    // Straight down, so that yaw turns the figure within the picture; the narrow field of view
    // enlarges it.
    camera->transform().SetEulerAngles({90, 0, 0});
    camera->fov = 30;
    auto& player = Mesh("Player", "capsule", {0, 1, 0}, {1, 1, 1}, {0.9f, 0.4f, 0.1f, 1});
    player.figure = true;
    struct Case {
        const char* name;
        float yawDegrees;
    };
    // Four directions, because a nose drawn at a fixed side would pass in one of them.
    const Case cases[] = {{"facing +z", 0}, {"facing +x", 90}, {"facing -x", -90}, {"facing -z", 180}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player.transform().SetEulerAngles({0, c.yawDegrees, 0});
        ASSERT_NO_FATAL_FAILURE(Shoot());
        glm::vec3 forward = player.transform().forward();
        glm::vec3 head{0, 1.7f, 0};
        // The nose stands out in front of the head; behind it lies the floor.
        Rgb front = Seen(head + forward * 0.36f);
        // A floor point, seen from 10 up. The line to it passes 0.41 from the axis at height 1,
        // within a plain capsule's radius of 0.5, so the floor shows only if the figure is slimmer
        // there.
        Rgb back = Seen(glm::vec3(0, 0, 0) - forward * 0.46f);
        EXPECT_GT(front.r, front.b + 40) << front;
        EXPECT_GT(back.b, back.r) << back;
    }
}

TEST_F(RenderedTest, F3ShowsTheFramesDebugLines) {
    Ground({0.5f, 0.5f, 0.5f, 1});
    // Looks through 5x5 pixels around the point, since a thin line may be drawn a pixel or two
    // beside its projection.
    auto redNear = [&](glm::vec3 world) {
        glm::vec3 p = camera->WorldToScreenPoint(world);
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                if (Dominant(At({p.x + float(dx), p.y + float(dy)}), 0)) return true;
            }
        }
        return false;
    };
    ASSERT_NO_FATAL_FAILURE(Shoot());
    // Added after the frame has run and read by a Capture of its own, with no further frame in
    // between.
    engine::Physics::DrawLine({-3, 0.05f, 1}, {3, 0.05f, 1}, {1, 0, 0, 1});
    pixels = render->Capture(kW, kH);
    EXPECT_FALSE(redNear({0.5f, 0.05f, 1}));

    engine::Input::InjectKey("f3", true);
    // The frame in this shot takes in the injected key and turns the debug view on; the line is
    // then added anew for the capture that follows.
    ASSERT_NO_FATAL_FAILURE(Shoot());
    EXPECT_TRUE(render->debugView());
    engine::Physics::DrawLine({-3, 0.05f, 1}, {3, 0.05f, 1}, {1, 0, 0, 1});
    pixels = render->Capture(kW, kH);
    EXPECT_TRUE(redNear({0.5f, 0.05f, 1}));
}

TEST_F(RenderedTest, ScreenshotIsWrittenAfterItsFramesAndQuits) {
    Ground({0.5f, 0.5f, 0.5f, 1});
    auto path = std::filesystem::temp_directory_path() / ("tiptoe_shot_" + std::to_string(::getpid()) + ".png");
    // Counts three frames: after two the file must be absent and the request pending, and the
    // third writes it.
    render->RequestScreenshot(path.string(), 3);
    // Runs the frames by hand instead of through Shoot, whose extra Capture would blur which frame
    // does what.
    app->StartNewComponents();
    app->RunFrame(1.0f / 60.0f);
    app->RunFrame(1.0f / 60.0f);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(render->screenshotPending());
    EXPECT_FALSE(render->screenshotDone());
    app->RunFrame(1.0f / 60.0f);
    EXPECT_FALSE(render->screenshotPending());
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(render->screenshotDone());
    EXPECT_TRUE(render->screenshotOk());
    // Finishing the screenshot also asks the engine to quit, without a call from the test.
    EXPECT_TRUE(app->quitRequested());

    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The signature (8) and the whole IHDR chunk (25) make 33 bytes, which covers the reads below.
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes[1], 'P');
    auto word = [&](size_t at) {
        return (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
    };
    // After the signature come 4 bytes of length and 4 of type, which puts the width at 16 and the
    // height at 20.
    EXPECT_EQ(word(16), kW);
    EXPECT_EQ(word(20), kH);
    std::filesystem::remove(path);
}

}  // namespace
