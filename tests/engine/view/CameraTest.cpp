// Camera math without a window, and which camera is the active one.
#include "engine/view/Camera.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"

namespace {

using engine::Camera;

// Input is static, so the fixture resets it before and after each test: a screen size set by one
// test must not reach the next. The tests that set none expect 1280 by 720.
class CameraTest : public ::testing::Test {
protected:
    CameraTest() : scene(engine.StartEmptyScene("Cameras")) { engine::Input::Reset(); }
    ~CameraTest() override { engine::Input::Reset(); }

    // Gives each camera its own object, with the pose set before the component is added. Angles
    // are in degrees, and a positive x pitches the view down, so {90, 0, 0} looks straight at the
    // floor. The camera is not started here; tests that ask for Camera::main() call
    // StartNewComponents first, while the projection tests use the reference directly.
    Camera& AddCamera(const std::string& name, glm::vec3 position, glm::vec3 euler) {
        auto& object = scene.CreateObject(name);
        object.transform().SetPosition(position);
        object.transform().SetEulerAngles(euler);
        return object.AddComponent<Camera>();
    }

    // Must stay above scene: members are initialised in declaration order, and the initialiser of
    // scene calls into engine.
    engine::Engine engine;
    engine::Scene& scene;
};

TEST_F(CameraTest, ScreenPointsAndWorldPointsRoundTrip) {
    struct Case {
        const char* name;
        glm::vec3 position, euler;
        glm::vec2 screen;
        float fov;
    };
    // The poses mix pitch, yaw and fov, and the pixels reach from the exact centre to {1279, 1},
    // one pixel inside the top right corner, where an error in aspect or fov shows most.
    const Case cases[] = {
        {"level view, pitched down and turned", {2, 12, -8}, {55, 20, 0}, {900, 200}, 60},
        {"straight down", {0, 20, 0}, {90, 0, 0}, {100, 650}, 40},
        {"level, narrow", {-3, 1, 4}, {0, -90, 0}, {1279, 1}, 25},
        {"centre", {0, 5, -5}, {45, 0, 0}, {640, 360}, 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Camera& camera = AddCamera(c.name, c.position, c.euler);
        camera.fov = c.fov;
        engine::Ray ray = camera.ScreenPointToRay(c.screen);
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        EXPECT_NEAR(glm::distance(ray.origin, c.position), 0.0f, 1e-4f);
        // Every point along the ray projects to the same pixel, so 7.5 is arbitrary; it only has
        // to be positive to lie in front of the camera.
        glm::vec3 world = ray.origin + ray.direction * 7.5f;
        glm::vec3 back = camera.WorldToScreenPoint(world);
        EXPECT_NEAR(back.x, c.screen.x, 0.05f);
        EXPECT_NEAR(back.y, c.screen.y, 0.05f);
        // The z of a screen point is signed depth, so a positive value confirms that the point
        // came back in front of the camera and not mirrored from behind it.
        EXPECT_GT(back.z, 0.0f);
    }
}

TEST_F(CameraTest, ScreenAxesFollowTheTransform) {
    // Looking along +z: +x is right on screen, +y up (smaller window y).
    Camera& camera = AddCamera("Eye", {0, 0, 0}, {0, 0, 0});
    // With no rotation, a point straight ahead lands in the middle of the screen. Its z stays in
    // world units, 10 here, and is not a depth squeezed into 0 to 1.
    glm::vec3 centre = camera.WorldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(centre.x, 640, 1e-3f);
    EXPECT_NEAR(centre.y, 360, 1e-3f);
    EXPECT_NEAR(centre.z, 10, 1e-4f);
    EXPECT_GT(camera.WorldToScreenPoint({1, 0, 10}).x, 640);
    EXPECT_LT(camera.WorldToScreenPoint({0, 1, 10}).y, 360);
    EXPECT_LT(camera.WorldToScreenPoint({0, 0, -10}).z, 0);
}

TEST_F(CameraTest, FieldOfViewIsVerticalAndFollowsTheScreen) {
    Camera& camera = AddCamera("Eye", {0, 0, 0}, {0, 0, 0});
    // At distance 10 the half height is tan(30°) * 10, about 5.77, and the half width at 1280 by
    // 720 is 5.77 * 16 / 9, about 10.26. Those two points must land on y = 0 and x = 1280.
    camera.fov = 60;
    // A point at half the fov above the axis sits on the top edge.
    float up = std::tan(glm::radians(30.0f)) * 10;
    EXPECT_NEAR(camera.WorldToScreenPoint({0, up, 10}).y, 0, 0.01f);
    // The horizontal extent widens with the aspect.
    float right = up * 1280.0f / 720.0f;
    EXPECT_NEAR(camera.WorldToScreenPoint({right, 0, 10}).x, 1280, 0.01f);

    // Turning the screen upright keeps the same height on the top edge, because fov is vertical,
    // while the half width shrinks to 5.77 * 720 / 1280, about 3.25. The existing camera must pick
    // up the new size without being told.
    engine::Input::SetScreenSize({720, 1280});
    EXPECT_NEAR(camera.WorldToScreenPoint({0, up, 10}).y, 0, 0.01f);
    EXPECT_NEAR(camera.WorldToScreenPoint({up * 720.0f / 1280.0f, 0, 10}).x, 720, 0.01f);
    glm::vec3 corner = camera.ScreenPointToRay({720, 0}).direction;
    // Dividing y by z cancels the length of the normalised direction and leaves the slope,
    // tan(30°) or about 0.577.
    EXPECT_NEAR(corner.y / corner.z, std::tan(glm::radians(30.0f)), 1e-4f);
}

TEST_F(CameraTest, AShowingCameraTakesTheViewWhileActive) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& level = AddCamera("LevelCamera", {0, 10, -10}, {45, 0, 0});
    Camera& showing = AddCamera("ShowCamera", {5, 3, 0}, {10, 0, 0});
    // Switched off before the components start, so the first choice has only the level camera to
    // pick from.
    showing.gameObject().SetActive(false);
    engine.StartNewComponents();
    EXPECT_EQ(Camera::main(), &level);

    showing.gameObject().SetActive(true);
    // Both cameras still carry the default isMain, so the tie goes to the one later in the scene.
    EXPECT_EQ(Camera::main(), &showing);
    showing.SetEnabled(false);
    EXPECT_EQ(Camera::main(), &level);
    showing.SetEnabled(true);
    showing.isMain = false;
    EXPECT_EQ(Camera::main(), &level);
    // With no camera marked main, the first active one.
    level.isMain = false;
    EXPECT_EQ(Camera::main(), &level);
    // An unmarked camera can still lead: showing has isMain off but is the only active one left.
    level.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), &showing);
}

// Which camera leads follows the hierarchy, not the order the cameras were last enabled in.
TEST_F(CameraTest, TheLastMainCameraInTheHierarchyLeadsWhateverOrderTheyWokeIn) {
    Camera& first = AddCamera("First", {0, 10, -10}, {45, 0, 0});
    Camera& second = AddCamera("Second", {5, 3, 0}, {10, 0, 0});
    // Created last but placed under First, so the hierarchy reads First, Child, Second. Creation
    // order and hierarchy order differ on purpose.
    Camera& child = scene.CreateObject("Child", &first.gameObject()).AddComponent<Camera>();
    engine.StartNewComponents();
    EXPECT_EQ(Camera::main(), &second);
    second.SetEnabled(false);
    EXPECT_EQ(Camera::main(), &child);  // under First, so after it
    // After these toggles the cameras were last enabled in the order First, Second, Child. A
    // choice by latest enabling would give Child; the hierarchy gives Second.
    first.SetEnabled(false);
    first.SetEnabled(true);
    second.SetEnabled(true);
    child.SetEnabled(false);
    child.SetEnabled(true);
    EXPECT_EQ(Camera::main(), &second);
    second.isMain = false;
    child.isMain = false;
    first.isMain = false;
    // With no camera marked, the rule flips to the first in the hierarchy, and enabling Second
    // once more must not change that.
    second.SetEnabled(false);
    second.SetEnabled(true);
    EXPECT_EQ(Camera::main(), &first);
}

TEST_F(CameraTest, FieldsAreRegisteredByName) {
    const engine::TypeInfo* type = engine::Registry::Get().Find("Camera");
    ASSERT_NE(type, nullptr);
    Camera& camera = AddCamera("Eye", {0, 0, 0}, {0, 0, 0});
    // Setting a field takes a resolver for values that name scene objects. Numbers and flags need
    // none, so this one finds nothing.
    struct NoRefs : engine::RefResolver {
        engine::GameObject* FindObject(std::string_view) override { return nullptr; }
    } none;
    type->FindField("fov")->set(camera, 35.0, none);
    // The registered name differs from the member: "main" in data writes isMain.
    type->FindField("main")->set(camera, false, none);
    EXPECT_FLOAT_EQ(camera.fov, 35);
    EXPECT_FALSE(camera.isMain);
    for (const char* field : {"near", "far"}) EXPECT_NE(type->FindField(field), nullptr) << field;
}

}  // namespace
