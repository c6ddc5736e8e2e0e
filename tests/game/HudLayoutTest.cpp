// The in-level HUD keeps to the corners: the player's panel, the key slot, the pause and info
// buttons and each guard's portrait never cover one another, and none lies under the dialogue
// strip in a level that talks. Laid out by the UI's own code at the 1280x720 reference size,
// with every portrait shown, as it can be once the guards are called away.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/flow/FlowBlock.h"
#include "engine/flow/FlowDialogue.h"
#include "engine/flow/FlowSystem.h"
#include "engine/flow/Flowchart.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiLayout.h"

namespace {

const char* const kLevels[] = {"Tutorial", "Level1", "Level2", "Level3", "Level4", "Level5"};
// The Hud prefab's own elements that every level shows (the key slot only where there is a key);
// the level adds its guards' portraits beside them.
const char* const kHudElements[] = {"PlayerPanel", "PauseButton", "InfoButton"};

struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    void Add(const engine::UiRect& r) {
        x0 = std::min(x0, r.x);
        y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.x + r.w);
        y1 = std::max(y1, r.y + r.h);
    }
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "[" << b.x0 << ", " << b.y0 << " .. " << b.x1 << ", " << b.y1 << "]";
}

bool Under(const engine::GameObject& object, const engine::GameObject& root) {
    for (const engine::GameObject* o = &object; o; o = o->parent()) {
        if (o == &root) return true;
    }
    return false;
}

// "Guard1Back", "Guard1Face" and "Guard1Bar" are one guard's portrait: the name up to its number.
std::string GroupName(const std::string& name) {
    const size_t digit = name.find_last_of("0123456789");
    return digit == std::string::npos ? name : name.substr(0, digit + 1);
}

// The HUD child an element belongs to.
const engine::GameObject* TopUnder(const engine::GameObject& object, const engine::GameObject& hud) {
    const engine::GameObject* o = &object;
    while (o->parent() && o->parent() != &hud) o = o->parent();
    return o->parent() == &hud ? o : nullptr;
}

class HudLayoutTest : public ::testing::TestWithParam<const char*> {
protected:
    engine::Engine engine;
    static constexpr glm::vec2 kScreen{1280, 720};

    ~HudLayoutTest() override { engine::Input::Reset(); }

    // What the scene's flowcharts can put in the box: lines, and the longest menu.
    void ReadDialogue(bool& talks, size_t& menuOptions) {
        talks = false;
        menuOptions = 0;
        for (auto* chart : engine.scene()->FindComponents<engine::Flowchart>()) {
            for (const auto& block : chart->blocks()) {
                engine::ForEachCommand(block.commands, [&](const engine::FlowCommand& command) {
                    if (command.kind == engine::FlowCommandKind::Say) talks = true;
                    if (command.kind == engine::FlowCommandKind::Menu) {
                        talks = true;
                        menuOptions = std::max(menuOptions, command.options.size());
                    }
                });
            }
        }
    }

    // Every HUD group as laid out now, by name.
    std::map<std::string, Box> HudGroups(const engine::GameObject& hud) {
        std::map<std::string, Box> groups;
        for (const auto& e : engine::LayoutUi(*engine.scene(), kScreen)) {
            const engine::GameObject* top = TopUnder(*e.object, hud);
            if (!top) continue;
            groups[GroupName(top->name)].Add(e.rect);
        }
        return groups;
    }

    Box DialogueArea(const engine::FlowDialogue& box) {
        Box area;
        for (const auto& e : engine::LayoutUi(*engine.scene(), kScreen)) {
            if (Under(*e.object, box.gameObject()) && e.object != &box.gameObject()) area.Add(e.rect);
        }
        return area;
    }
};

TEST_P(HudLayoutTest, HudElementsNeverCoverEachOtherNorTheDialogueStrip) {
    const std::string level = GetParam();
    if (!std::filesystem::exists(engine.assetDir() + "/scenes/" + level + ".json")) GTEST_SKIP();
    engine::Input::SetScreenSize(kScreen);
    ASSERT_TRUE(engine.StartScene(level));
    engine::GameObject* hud = engine.scene()->Find("HUD");
    ASSERT_NE(hud, nullptr) << level << " has the Hud prefab";

    // A guard's portrait shows (its images enabled) while it is away at a device; all may be.
    for (auto* image : engine.scene()->FindComponents<engine::Image>()) {
        if (Under(image->gameObject(), *hud)) image->SetEnabled(true);
    }
    const std::map<std::string, Box> groups = HudGroups(*hud);
    for (const char* name : kHudElements) {
        EXPECT_TRUE(groups.count(name)) << level << ": the HUD shows its " << name;
    }
    for (auto a = groups.begin(); a != groups.end(); ++a) {
        for (auto b = std::next(a); b != groups.end(); ++b) {
            EXPECT_FALSE(a->second.Overlaps(b->second))
                << level << ": " << a->first << " " << a->second << " covers " << b->first << " " << b->second;
        }
    }

    bool talks = false;
    size_t menuOptions = 0;
    ReadDialogue(talks, menuOptions);
    if (!talks) return;
    auto* flow = engine::FlowSystem::Current();
    ASSERT_NE(flow, nullptr);
    engine::FlowDialogue& box = flow->dialogue();
    std::vector<std::vector<std::string>> shows = {{}};
    if (menuOptions > 0) shows.push_back(std::vector<std::string>(menuOptions, "An answer"));
    for (const auto& options : shows) {
        const uint64_t ticket = options.empty() ? box.ShowLine("Guide", "A line of the level's dialogue.", "")
                                                : box.ShowMenu("Guide", "Which way?", options);
        ASSERT_NE(ticket, 0u);
        const Box area = DialogueArea(box);
        ASSERT_FALSE(area.empty()) << level << ": the dialogue shows";
        for (const auto& [name, rect] : groups) {
            EXPECT_FALSE(rect.Overlaps(area)) << level << ": " << name << " " << rect << " lies under the dialogue "
                                              << (options.empty() ? "strip " : "menu ") << area;
        }
        box.Close(ticket);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, HudLayoutTest, ::testing::ValuesIn(kLevels));

}  // namespace
