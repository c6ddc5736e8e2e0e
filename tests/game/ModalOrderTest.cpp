// Modal pages stand above the dialogue: the keypad, the find-the-key screen, the info pages and
// the pause page each draw in front of a line still up, and a press on them never reaches the
// dialogue under it. The keypad opens as the level opens it (key held, exit reached) while a
// line is shown; a press on a digit types it and leaves the line as it was.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/flow/FlowDialogue.h"
#include "engine/flow/FlowSystem.h"
#include "engine/input/Input.h"
#include "engine/ui/UiLayout.h"
#include "game/player/ExitScript.h"
#include "game/player/KeyPadScript.h"
#include "game/shell/LevelFlags.h"
#include "game/shell/SceneScript.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr glm::vec2 kScreen{1280, 720};

const char* const kLevels[] = {"Tutorial", "Level1", "Level2", "Level3", "Level4", "Level5"};
// The levels won at the keypad.
const char* const kKeypadLevels[] = {"Tutorial", "Level1", "Level2"};

bool Under(const engine::GameObject& object, const engine::GameObject& root) {
    for (const engine::GameObject* o = &object; o; o = o->parent()) {
        if (o == &root) return true;
    }
    return false;
}

void SetKeypadFlags(bool value) {
    shell::TutoralFlags::IsKeyFound = shell::TutoralFlags::IsExitFound = value;
    shell::Level1Flags::IsKeyFound = shell::Level1Flags::IsExitFound = value;
    shell::Level2Flags::IsKeyFound = shell::Level2Flags::IsExitFound = value;
}

class ModalOrderTest : public ::testing::TestWithParam<const char*> {
protected:
    engine::Engine engine;
    engine::FlowDialogue* box = nullptr;

    ~ModalOrderTest() override {
        SetKeypadFlags(false);
        engine::Input::Reset();
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine.RunFrame(kFrame);
    }

    bool Start(const std::string& level) {
        if (!std::filesystem::exists(engine.assetDir() + "/scenes/" + level + ".json")) return false;
        engine::Input::SetScreenSize(kScreen);
        EXPECT_TRUE(engine.StartScene(level));
        Frames(2);
        box = &engine::FlowSystem::Current()->dialogue();
        // The level's own first line, or one of ours.
        if (!box->showing()) {
            EXPECT_NE(box->ShowLine("Guide", "A line still up when the page opens.", ""), 0u);
        }
        return true;
    }

    // The pages a level can open over a line: the keypad, the find-the-key screen, info, pause.
    std::vector<engine::GameObject*> ModalPages() {
        std::vector<engine::GameObject*> pages;
        for (auto* keypad : engine.scene()->FindComponents<KeyPadScript>(true)) pages.push_back(&keypad->gameObject());
        // The exit's find-the-key screen, by its prefab's name.
        if (!engine.scene()->FindComponents<ExitScript>(true).empty())
            pages.push_back(engine.scene()->Find("GetKeyCanvas"));
        for (auto* hud : engine.scene()->FindComponents<SceneScript>(true)) {
            pages.push_back(hud->InfoCanvas);
            pages.push_back(hud->PausedCanvas);
        }
        pages.erase(std::remove(pages.begin(), pages.end(), nullptr), pages.end());
        std::sort(pages.begin(), pages.end());
        pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
        return pages;
    }

    // Draw order: every element of the page after every element of the dialogue; a press on a
    // dialogue button's spot that the page covers takes the page's button or none.
    void ExpectAboveTheDialogue(const engine::GameObject& page) {
        SCOPED_TRACE(page.name);
        const auto layout = engine::LayoutUi(*engine.scene(), kScreen);
        int lastDialogue = -1, firstPage = -1, pageElements = 0;
        for (int i = 0; i < int(layout.size()); ++i) {
            if (Under(*layout[i].object, box->gameObject())) lastDialogue = i;
            if (!Under(*layout[i].object, page)) continue;
            if (firstPage < 0) firstPage = i;
            ++pageElements;
        }
        ASSERT_GE(lastDialogue, 0) << "the line shows";
        ASSERT_GT(pageElements, 0) << "the page shows";
        EXPECT_GT(firstPage, lastDialogue) << "the page draws in front of the dialogue";

        for (const auto& e : layout) {
            if (!e.button || !Under(*e.object, box->gameObject())) continue;
            const glm::vec2 spot = e.rect.center();
            const bool covered = std::any_of(layout.begin(), layout.end(), [&](const engine::UiElement& p) {
                return p.image && Under(*p.object, page) && p.rect.Contains(spot);
            });
            if (!covered) continue;
            engine::Button* hit = engine::HitTestButton(layout, spot);
            EXPECT_TRUE(!hit || Under(hit->gameObject(), page))
                << "a press on " << page.name << " over " << e.object->name << " reaches the dialogue";
        }
        for (const auto& e : layout) {
            if (!e.button || !Under(*e.object, page)) continue;
            engine::Button* hit = engine::HitTestButton(layout, e.rect.center());
            EXPECT_EQ(hit, e.button) << e.object->name << " takes a press on it";
        }
    }
};

TEST_P(ModalOrderTest, EveryModalPageDrawsAboveALineAndTakesItsPresses) {
    if (!Start(GetParam())) GTEST_SKIP();
    for (engine::GameObject* page : ModalPages()) {
        page->SetActive(true);
        ExpectAboveTheDialogue(*page);
        page->SetActive(false);
    }
}

class KeypadOverLineTest : public ModalOrderTest {};

TEST_P(KeypadOverLineTest, KeypadOpenedUnderALineShowsItsTitleAndTypesThePressedDigit) {
    if (!Start(GetParam())) GTEST_SKIP();
    const auto keypads = engine.scene()->FindComponents<KeyPadScript>(true);
    ASSERT_EQ(keypads.size(), 1u) << GetParam() << " is won at its keypad";
    KeyPadScript& keypad = *keypads[0];
    const std::string line = box->line();

    SetKeypadFlags(true);  // the key held, the thief in the exit: the level opens the keypad
    Frames(2);
    ASSERT_TRUE(keypad.gameObject().activeInHierarchy());
    ExpectAboveTheDialogue(keypad.gameObject());

    engine::GameObject* title = engine.scene()->Find("KeypadTitle");
    engine::GameObject* digit = engine.scene()->Find("Keypad2");
    ASSERT_TRUE(title && digit);
    const auto layout = engine::LayoutUi(*engine.scene(), kScreen);
    auto indexOf = [&](const engine::GameObject* object) {
        for (size_t i = 0; i < layout.size(); ++i) {
            if (layout[i].object == object) return int(i);
        }
        return -1;
    };
    const int titleIndex = indexOf(title),
              textIndex = indexOf(keypad.KeyPadText ? &keypad.KeyPadText->gameObject() : nullptr);
    ASSERT_GE(titleIndex, 0);
    ASSERT_GE(textIndex, 0);
    for (size_t i = 0; i < layout.size(); ++i) {
        if (int(i) <= std::min(titleIndex, textIndex) || Under(*layout[i].object, keypad.gameObject())) continue;
        const auto& over = layout[i].rect;
        for (int shown : {titleIndex, textIndex}) {
            if (int(i) < shown) continue;
            const auto& r = layout[shown].rect;
            const bool overlaps =
                over.x < r.x + r.w && r.x < over.x + over.w && over.y < r.y + r.h && r.y < over.y + over.h;
            EXPECT_FALSE(overlaps && (layout[i].image || layout[i].text))
                << layout[i].object->name << " draws over " << layout[shown].object->name;
        }
    }

    const glm::vec2 spot = layout[size_t(indexOf(digit))].rect.center();
    engine::Input::InjectPointer(spot, true);
    Frames(1);
    engine::Input::InjectPointer(spot, false);
    Frames(3);
    EXPECT_EQ(keypad.KeyCodeEntered, "2") << "the press typed its digit";
    EXPECT_TRUE(box->showing()) << "the line is still up";
    EXPECT_EQ(box->line(), line) << "the press did not move the dialogue on";
}

INSTANTIATE_TEST_SUITE_P(Levels, ModalOrderTest, ::testing::ValuesIn(kLevels));
INSTANTIATE_TEST_SUITE_P(Levels, KeypadOverLineTest, ::testing::ValuesIn(kKeypadLevels));

}  // namespace
