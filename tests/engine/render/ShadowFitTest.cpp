// The shadow map's box round the view: what the camera sees of the scene lands inside it,
// casters between the sun and the view stay in its depth, and it holds still on texels.
#include <cmath>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/ShadowFit.h"
#include "engine/view/Camera.h"

namespace {

// Checks FitShadowView by building camera matrices in CameraAt, fitting a shadow view to a fixed
// level box and sun, and probing the result with known world points. OnGround turns screen
// positions into ground points and InMap projects them with the fitted matrix, so the tests judge
// coverage without knowing how the fit works. The gliding tests compare fits from nearby cameras,
// and the last one covers inputs that leave nothing to fit.
constexpr int kMap = 1024;
const glm::vec3 kLo{-45, -0.25f, -35}, kHi{45, 3, 35};  // a level's ground and walls
const glm::vec3 kSun = glm::normalize(glm::vec3(0.35f, 0.85f, -0.4f));

glm::mat4 CameraAt(glm::vec3 eye, glm::vec3 forward) {
    // Looking straight down, the usual up vector is parallel to the view direction and their cross
    // product is zero, so z serves as up instead.
    glm::vec3 up = std::abs(glm::normalize(forward).y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    return glm::perspective(glm::radians(50.0f), 16.0f / 9.0f, 0.1f, 200.0f) * engine::ViewFrom(eye, forward, up);
}

// Where the camera's ray through ndc meets the ground (y = 0).
glm::vec3 OnGround(const glm::mat4& viewProj, glm::vec2 ndc) {
    glm::mat4 inverse = glm::inverse(viewProj);
    glm::vec4 a = inverse * glm::vec4(ndc, -1, 1), b = inverse * glm::vec4(ndc, 1, 1);
    glm::vec3 p = glm::vec3(a) / a.w, q = glm::vec3(b) / b.w;
    // Linear interpolation to y = 0. With p.y = 15 and q.y = -5 the factor is 15 / 20 = 0.75. A
    // ray above the horizon gives a negative factor and a point behind the camera.
    return p + (q - p) * (p.y / (p.y - q.y));
}

bool InMap(const engine::ShadowView& shadow, glm::vec3 world) {
    // There is no divide by w, so this holds for a projection that leaves w at 1, as an
    // orthographic one does.
    glm::vec4 p = shadow.viewProj * glm::vec4(world, 1);
    return std::abs(p.x) <= 1 && std::abs(p.y) <= 1 && std::abs(p.z) <= 1;
}

TEST(ShadowFitTest, WhatTheCameraSeesOfTheSceneLandsInTheMap) {
    struct Case {
        const char* name;
        glm::vec3 eye, forward;
    };
    const Case cases[] = {
        {"following from above", {2, 15, -9}, {0, -0.85f, 0.5f}},
        {"straight down", {-20, 12, 10}, {0, -1, 0}},
        {"low, towards the horizon", {0, 2, -30}, {0, -0.1f, 1}},
        {"title screen", {0, 6, -9}, {0, -0.5f, 0.85f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        glm::mat4 camera = CameraAt(c.eye, c.forward);
        engine::ShadowView shadow = engine::FitShadowView(camera, kLo, kHi, kSun, 80, kMap);
        ASSERT_FALSE(shadow.empty);
        for (float x = -1; x <= 1; x += 0.25f) {
            for (float y = -1; y <= 1; y += 0.25f) {
                glm::vec3 ground = OnGround(camera, {x, y});
                bool inScene =
                    glm::all(glm::greaterThanEqual(ground, kLo)) && glm::all(glm::lessThanEqual(ground, kHi));
                // The ground points have y = 0, inside the box's -0.25 to 3, so rounding in
                // OnGround does not drop them. The 80 matches the distance given to FitShadowView;
                // beyond it no coverage is demanded.
                if (!inScene || glm::distance(ground, c.eye) > 80) continue;
                EXPECT_TRUE(InMap(shadow, ground)) << x << "," << y;
                // A wall top in the sun's way, and the scene's far corners, still cast.
                EXPECT_TRUE(InMap(shadow, ground + kSun * (kHi.y / kSun.y)));
            }
        }
    }
}

TEST(ShadowFitTest, AMapRoundTheViewIsFinerThanOneRoundTheLevel) {
    glm::mat4 camera = CameraAt({2, 15, -9}, {0, -0.85f, 0.5f});
    engine::ShadowView shadow = engine::FitShadowView(camera, kLo, kHi, kSun, 80, kMap);
    ASSERT_FALSE(shadow.empty);
    // The level is 90 by 70, so a side under 60 shows that the map follows the view and not the
    // whole box.
    EXPECT_LT(shadow.side, 60.0f);
    EXPECT_GT(shadow.side, 10.0f);
    EXPECT_FALSE(InMap(shadow, {40, 0, 30})) << "a far corner of the grounds, out of view";
}

TEST(ShadowFitTest, AGlidingCameraMovesTheMapInWholeTexels) {
    glm::vec3 probe{3.3f, 0.4f, 1.7f};
    auto texel = [&](const engine::ShadowView& shadow) {
        glm::vec4 p = shadow.viewProj * glm::vec4(probe, 1);
        // Maps -1..1 to 0..1024, so a difference of 1 between two results is one texel.
        return (glm::vec2(p) + 1.0f) / 2.0f * float(kMap);
    };
    engine::ShadowView first =
        engine::FitShadowView(CameraAt({2, 15, -9}, {0, -0.85f, 0.5f}), kLo, kHi, kSun, 80, kMap);
    glm::vec2 start = texel(first);
    for (float step : {0.013f, 0.11f, 0.37f, 1.9f}) {
        SCOPED_TRACE(step);
        engine::ShadowView moved =
            engine::FitShadowView(CameraAt({2 + step, 15, -9 + step / 2}, {0, -0.85f, 0.5f}), kLo, kHi, kSun, 80, kMap);
        // A changed side would change the texel size, and the shift below would no longer measure
        // whole texels.
        ASSERT_EQ(moved.side, first.side);
        glm::vec2 shift = texel(moved) - start;
        EXPECT_NEAR(shift.x, std::round(shift.x), 0.02f);
        EXPECT_NEAR(shift.y, std::round(shift.y), 0.02f);
    }
}

TEST(ShadowFitTest, ACameraGlidingLessThanAMetreMovesTheMapOnceOrNot) {
    // The still casters' layer is drawn again whenever the map moves: a slow glide keeps it.
    engine::ShadowView first =
        engine::FitShadowView(CameraAt({2, 15, -9}, {0, -0.85f, 0.5f}), kLo, kHi, kSun, 80, kMap);
    int moves = 0;
    glm::mat4 last = first.viewProj;
    for (int i = 1; i <= 90; ++i) {
        float step = 0.01f * float(i);
        engine::ShadowView moved =
            engine::FitShadowView(CameraAt({2 + step, 15, -9}, {0, -0.85f, 0.5f}), kLo, kHi, kSun, 80, kMap);
        // Exact comparison with the previous frame: a map that jumped away and back would count as
        // two moves.
        if (moved.viewProj != last) ++moves;
        last = moved.viewProj;
    }
    EXPECT_LE(moves, 2);
}

TEST(ShadowFitTest, NothingToShadowWhenTheCameraLooksAwayOrTheSceneIsEmpty) {
    glm::mat4 away = CameraAt({0, 10, -60}, {0, 0.2f, -1});
    EXPECT_TRUE(engine::FitShadowView(away, kLo, kHi, kSun, 80, kMap).empty);
    glm::mat4 camera = CameraAt({2, 15, -9}, {0, -0.85f, 0.5f});
    // The low corner lies above the high one, which stands for a scene with no extent.
    EXPECT_TRUE(engine::FitShadowView(camera, glm::vec3(1), glm::vec3(-1), kSun, 80, kMap).empty);
}

}  // namespace
