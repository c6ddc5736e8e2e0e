// Every win and lost screen reads clearly: its title and subtitle stand on the background, clear
// of the props of the scene behind them. The info pages look alike wherever they open.
#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiLayout.h"
#include "engine/view/Camera.h"
#include "engine/view/MeshRenderer.h"
#include "game/shell/SceneCatalogue.h"

namespace {

// The first test starts a scene, runs one frame, lays out its UI and checks an estimated box for
// each title line against the screen box of each visible prop. PropRect and LineRect bring both
// into window coordinates, and Overlap compares them. The second test walks the build list in one
// engine and holds every info button it finds against the first one met with the same operation,
// so the earliest scene sets the style for the rest.
constexpr float kFrame = 1.0f / 60.0f;
// A generous width per character of the UI font, as a share of its size.
constexpr float kCharWidth = 0.62f;

// The set drops screens that several levels share, which matters because each name also becomes a
// test name and those must be unique. A level may have no lost scene, so that pointer is tested
// first; LostScreen is added whether or not a level names it.
std::vector<std::string> EndScreens() {
    std::set<std::string> names;
    for (const auto& level : shell::kLevelScenes) {
        names.insert(level.winScene);
        if (level.lostScene) names.insert(level.lostScene);
    }
    names.insert("LostScreen");
    return {names.begin(), names.end()};
}

// The window rectangle round a prop's shape, as the camera sees it.
bool PropRect(const engine::MeshRenderer& prop, const engine::Camera& camera, engine::UiRect& rect) {
    glm::vec3 half = prop.size / 2.0f;
    // Example: a capsule of size (1, 1.5, 1) gets half extents (0.5, 1.5, 0.5) and so stands 3
    // tall, where a box of that size would be 1.5 tall.
    if (prop.shape == "capsule" || prop.shape == "cylinder") half.y = prop.size.y;  // 2 tall at size 1
    const engine::Transform& t = prop.transform();
    // The bounds start inside out, so the first corner projected sets both of them.
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i pick the signs, giving all eight corners: i = 5 is binary 101,
        // so +x, -y, +z.
        glm::vec3 corner{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z};
        glm::vec3 screen = camera.WorldToScreenPoint(t.position() + t.rotation() * (corner * t.lossyScale()));
        // A corner level with or behind the camera has no usable window position, so the prop gets
        // no rectangle and the caller must not read rect.
        if (screen.z <= 0) return false;
        lo = glm::min(lo, glm::vec2(screen));
        hi = glm::max(hi, glm::vec2(screen));
    }
    rect = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    return true;
}

// The part of a text's rectangle its line covers, centred as the text is.
engine::UiRect LineRect(const engine::UiElement& element, float scale) {
    const engine::Text& text = *element.text;
    // The estimate never exceeds the element's own width. Example: 10 characters of size 40 at
    // scale 1 give 0.62 * 40 * 10 = 248, but a rectangle 200 wide holds it to 200. Only the font
    // size needs the UI scale, as the rectangle is already laid out for the window.
    const float width = std::min(element.rect.w, kCharWidth * text.size * scale * static_cast<float>(text.text.size()));
    engine::UiRect line = element.rect;
    line.x = element.rect.center().x - width / 2;
    line.w = width;
    return line;
}

// Strict comparisons mean that boxes which merely share an edge do not overlap: one spanning 0 to
// 10 and one starting at 10 are clear of each other.
bool Overlap(const engine::UiRect& a, const engine::UiRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

class EndScreensTest : public ::testing::TestWithParam<std::string> {
protected:
    engine::Engine engine;
};

TEST_P(EndScreensTest, TitlesStandClearOfTheProps) {
    const std::string screen = GetParam();
    if (!std::filesystem::exists(engine.assetDir() + "/scenes/" + screen + ".json"))
        GTEST_SKIP() << screen << " has no scene file yet";
    // Starting the scene has to succeed before anything is read, since the main camera and the UI
    // layout both come from it.
    ASSERT_TRUE(engine.StartScene(screen));
    engine.RunFrame(kFrame);
    const engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    const glm::vec2 size = engine::Input::screenSize();
    const float scale = engine::UiScale(size).x;

    std::vector<engine::UiRect> lines;
    for (const auto& element : engine::LayoutUi(*engine.scene(), size)) {
        if (!element.text) continue;
        const std::string& name = element.object->name;
        if (name == "Title" || name == "Subtitle" || name == "Subtitle2") lines.push_back(LineRect(element, scale));
    }
    // Without this check a screen whose titles were renamed would pass, because the loop below
    // would have no lines to compare.
    ASSERT_FALSE(lines.empty()) << "a title";
    for (auto& object : engine.scene()->objects()) {
        auto* prop = object->GetComponent<engine::MeshRenderer>();
        // The floor counts as the background that titles may stand on, so it is excepted by name.
        if (!prop || !object->activeInHierarchy() || object->name == "Floor") continue;
        engine::UiRect rect;
        if (!PropRect(*prop, *camera, rect)) continue;
        for (const auto& line : lines) {
            EXPECT_FALSE(Overlap(rect, line)) << screen << ": " << object->name << " stands behind a title line ("
                                              << rect.x << "," << rect.y << " " << rect.w << "x" << rect.h << " vs "
                                              << line.x << "," << line.y << " " << line.w << "x" << line.h << ")";
        }
    }
}

// How one of the info frame's buttons looks, and the card it sits on.
struct InfoLook {
    std::string sprite;
    glm::vec4 color{0};
    glm::vec2 size{0};
    glm::vec2 cardSize{0};
    glm::vec4 cardColor{0};
};

// Sizes and colours are compared exactly, without a tolerance, so the smallest difference between
// two scenes fails.
bool operator==(const InfoLook& a, const InfoLook& b) {
    return a.sprite == b.sprite && a.color == b.color && a.size == b.size && a.cardSize == b.cardSize &&
           a.cardColor == b.cardColor;
}

// Lets GoogleTest print a readable look when a comparison fails. Colours are left out, so two
// looks that print alike differ in a colour.
std::ostream& operator<<(std::ostream& out, const InfoLook& look) {
    return out << look.sprite << " " << look.size.x << "x" << look.size.y << " on a card " << look.cardSize.x << "x"
               << look.cardSize.y;
}

TEST(InfoPagesTest, EveryScenesInfoPagesShareOneStyle) {
    engine::Engine engine;
    std::map<std::string, std::pair<std::string, InfoLook>> first;  // by operation: scene, look
    int scenes = 0;
    for (const std::string& name : engine.scenes().buildList()) {
        if (!std::filesystem::exists(engine.assetDir() + "/scenes/" + name + ".json")) continue;
        ASSERT_TRUE(engine.StartScene(name)) << name;
        bool found = false;
        for (auto& object : engine.scene()->objects()) {
            auto* button = object->GetComponent<engine::Button>();
            // Only the first click action decides whether this is an info button, so a button
            // without actions has to be passed over before front() is called.
            if (!button || button->onClick.empty()) continue;
            const std::string& operation = button->onClick.front().operation;
            if (operation != "SceneScript.CloseInfo" && operation != "SceneScript.NextInfo" &&
                operation != "SceneScript.PrevInfo")
                continue;
            // The button must be a direct child of its card, because the card's size and colour
            // are read from the parent.
            engine::GameObject* card = object->parent();
            ASSERT_NE(card, nullptr);
            auto* image = object->GetComponent<engine::Image>();
            auto* cardImage = card->GetComponent<engine::Image>();
            ASSERT_TRUE(image && cardImage) << name << ": " << object->name;
            const InfoLook look{image->sprite, image->color, object->GetComponent<engine::RectTransform>()->size,
                                card->GetComponent<engine::RectTransform>()->size, cardImage->color};
            // Inserts only when the operation is new; either way the iterator points at the first
            // look recorded. Example: the first CloseInfo button is compared with itself, and
            // later ones with it.
            auto [it, added] = first.try_emplace(operation, name, look);
            EXPECT_EQ(look, it->second.second)
                << name << "'s " << operation << " button looks unlike " << it->second.first << "'s";
            found = true;
        }
        // A scene counts once, however many info buttons it holds.
        scenes += found ? 1 : 0;
    }
    // Guards against an empty pass: if the operations were renamed, no button would match and
    // nothing above would be compared.
    EXPECT_GE(scenes, 10) << "the menus and the levels have info pages";
}

INSTANTIATE_TEST_SUITE_P(Screens, EndScreensTest, ::testing::ValuesIn(EndScreens()),
                         [](const ::testing::TestParamInfo<std::string>& screen) { return screen.param; });

}  // namespace
