// The view's lists follow enabling, activity and destruction; the scene's look is read anew
// only when its settings are replaced.
#include "engine/view/ViewWorld.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/view/Light.h"
#include "engine/view/MeshRenderer.h"

namespace {

using engine::Json;
using engine::Light;
using engine::MeshRenderer;
using engine::ViewWorld;

// Compares addresses, not contents, and wants exactly one entry, so a component listed twice fails
// the check just like a missing one.
template <class T>
bool Listed(const std::vector<T*>& list, const T& item) {
    return std::count(list.begin(), list.end(), &item) == 1;
}

TEST(ViewWorldTest, ListsHoldWhatIsEnabledOnActiveObjects) {
    engine::Engine e;
    engine::Scene& scene = e.StartEmptyScene("View");
    ViewWorld* view = e.Find<ViewWorld>();
    ASSERT_NE(view, nullptr);
    auto& parent = scene.CreateObject("Parent");
    auto& box = scene.CreateObject("Box", &parent).AddComponent<MeshRenderer>();
    auto& lamp = scene.CreateObject("Lamp", &parent).AddComponent<Light>();
    auto& hidden = scene.CreateObject("Hidden").AddComponent<MeshRenderer>();
    // Deactivated before the components start, so this renderer must not enter the list at all
    // until its object is switched on.
    hidden.gameObject().SetActive(false);
    e.StartNewComponents();
    EXPECT_TRUE(Listed(view->renderers(), box));
    EXPECT_TRUE(Listed(view->lights(), lamp));
    EXPECT_FALSE(Listed(view->renderers(), hidden));

    box.SetEnabled(false);
    EXPECT_FALSE(Listed(view->renderers(), box));
    box.SetEnabled(true);
    box.SetEnabled(true);  // twice is still once
    EXPECT_TRUE(Listed(view->renderers(), box));

    // Box and Lamp keep their own enabled flags; the inactive parent alone takes them off the
    // lists, and activating it brings them back.
    parent.SetActive(false);
    EXPECT_FALSE(Listed(view->renderers(), box));
    EXPECT_FALSE(Listed(view->lights(), lamp));
    parent.SetActive(true);
    hidden.gameObject().SetActive(true);
    EXPECT_TRUE(Listed(view->lights(), lamp));
    EXPECT_TRUE(Listed(view->renderers(), hidden));

    engine::Destroy(&parent);
    // The frame lets the destruction take effect. Box and Lamp go with their parent, which leaves
    // Hidden as the single renderer.
    e.RunFrame(0.02f);
    EXPECT_EQ(view->renderers().size(), 1u);
    EXPECT_TRUE(view->lights().empty());
    // Hidden was never destroyed by hand; replacing the scene has to clear it from the list.
    e.StartEmptyScene("Next");
    EXPECT_TRUE(view->renderers().empty());
}

TEST(ViewWorldTest, TheLookIsReadWhenSettingsAreReplaced) {
    engine::Engine e;
    engine::Scene& scene = e.StartEmptyScene("View");
    ViewWorld& view = *e.Find<ViewWorld>();
    auto& box = scene.CreateObject("Box").AddComponent<MeshRenderer>();
    box.material = "Alarm";
    box.color = {0.2f, 0.2f, 0.2f, 1};
    // The material name is set but the scene defines no materials yet, so the box shows its own
    // 0.2. The default sky is kept for comparison at the end.
    EXPECT_FLOAT_EQ(view.look(scene).Resolve(box).color.r, 0.2f);
    const float defaultSky = view.look(scene).lighting.sky.r;

    // A single ambient number sets the sky to 0.9 and the ground to half of it, 0.45, while the
    // Alarm material turns the box red.
    scene.SetSettings(Json::parse(R"({"ambient": 0.9, "materials": {"Alarm": {"color": [1, 0, 0]}}})"));
    EXPECT_FLOAT_EQ(view.look(scene).Resolve(box).color.r, 1.0f);
    EXPECT_FLOAT_EQ(view.look(scene).lighting.sky.r, 0.9f);
    EXPECT_FLOAT_EQ(view.look(scene).lighting.ground.r, 0.45f);

    // Empty settings must bring back both the box's own colour and the default sky, so nothing of
    // the previous look may linger.
    scene.SetSettings(Json::object());
    EXPECT_FLOAT_EQ(view.look(scene).Resolve(box).color.r, 0.2f);
    EXPECT_FLOAT_EQ(view.look(scene).lighting.sky.r, defaultSky);
}

}  // namespace
