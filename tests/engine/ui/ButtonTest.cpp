// Buttons: presses through the real input path, what the world sees of them, clicks at time
// scale 0, and the onClick entries' scene data.
#include "engine/ui/Button.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/core/Log.h"
#include "engine/ui/UiSystem.h"

namespace {

using engine::Button;
using engine::Image;
using engine::Input;
using engine::Json;
using uitest::UiFixture;

// The target of the buttons: counts clicks and keeps the arguments.
class ClickProbe : public engine::Behaviour {
public:
    void Ping() { ++pings; }
    void Say(const std::string& word) { words.push_back(word); }
    int pings = 0;
    std::vector<std::string> words;
};

// Stands for the world: what a tap-to-move component would see of the pointer in Update.
class WorldProbe : public engine::Behaviour {
public:
    std::vector<bool> heldFrames;  // held and not taken by the UI, per frame
protected:
    // Records false both when the pointer is up and when the UI has taken it, so a press on a
    // button must already be marked as taken before Update runs in that same frame.
    void Update() override { heldFrames.push_back(Input::GetMouseButton(0) && !Input::pointerConsumedByUi()); }
};

// The registered names are what onClick entries refer to: "ClickProbe.Ping" is the type name, a
// dot, and the operation name. WorldProbe needs no operation, since nothing calls it by name.
TIPTOE_REGISTER(ButtonTestProbes) {
    registry.Type<ClickProbe>("ClickProbe").Operation("Ping", &ClickProbe::Ping).Operation("Say", &ClickProbe::Say);
    registry.Type<WorldProbe>("WorldProbe");
}

// Each test starts with one button in the top-right corner, whose first onClick entry pings the
// probe on "Manager". Tests inject pointer or finger events, run frames, and then read the two
// probes: pings for clicks, heldFrames for what leaked through to the world.
class ButtonTest : public UiFixture {
protected:
    ButtonTest() {
        auto& target = scene.CreateObject("Manager");
        probe = &target.AddComponent<ClickProbe>();
        world = &target.AddComponent<WorldProbe>();
        auto& object = Rect("Pause", {1, 0}, {1, 0}, {-20, 20}, {88, 88});
        object.AddComponent<Image>();
        button = &object.AddComponent<Button>();
        button->onClick.push_back({&target, "ClickProbe.Ping", ""});
        Frame();  // starts the components
        // The starting frame may already have recorded an entry, so the list is emptied to let
        // tests compare it frame by frame.
        world->heldFrames.clear();
    }

    glm::vec2 OnButton() { return *engine::ButtonCenter(scene, button->gameObject()); }
    // Must stay off the button. Pause is the only UI rectangle in this scene, so a press here
    // reaches the world.
    static constexpr glm::vec2 kElsewhere{200, 500};

    ClickProbe* probe = nullptr;
    WorldProbe* world = nullptr;
    Button* button = nullptr;
};

TEST_F(ButtonTest, PressOnButtonIsTakenUntilReleaseAndClicksOverIt) {
    Input::InjectPointer(OnButton(), true);
    Frame();
    EXPECT_TRUE(Input::pointerConsumedByUi());
    EXPECT_TRUE(button->pressed());
    // The layout carries the pressed state as well, so what is drawn can follow the button without
    // asking the component.
    EXPECT_TRUE(Find(engine::LayoutUi(scene, Input::screenSize()), button->gameObject())->pressed);
    EXPECT_EQ(probe->pings, 0) << "acts on release, not on press";

    Frame();
    EXPECT_TRUE(Input::pointerConsumedByUi());

    Input::InjectPointer(OnButton(), false);
    Frame();
    EXPECT_TRUE(Input::pointerConsumedByUi()) << "the release frame belongs to the touch";
    EXPECT_EQ(probe->pings, 1);
    EXPECT_FALSE(button->pressed());

    // The frame after the release is the first in which the pointer is free again, and the click
    // must not repeat.
    Frame();
    EXPECT_FALSE(Input::pointerConsumedByUi());
    EXPECT_EQ(probe->pings, 1);
    EXPECT_EQ(world->heldFrames, (std::vector<bool>{false, false, false, false}));
}

TEST_F(ButtonTest, ReleaseElsewhereDoesNotClick) {
    Input::InjectPointer(OnButton(), true);
    Frame();
    Input::InjectPointerMove(kElsewhere);
    Frame();
    // The pressed look and the ownership of the pointer are separate: sliding off ends the first,
    // but only the release ends the second.
    EXPECT_FALSE(button->pressed()) << "not over it any more";
    EXPECT_TRUE(Input::pointerConsumedByUi()) << "still the button's touch";
    Input::InjectPointer(kElsewhere, false);
    Frame();
    EXPECT_EQ(probe->pings, 0);
    EXPECT_EQ(world->heldFrames, (std::vector<bool>{false, false, false}));
}

TEST_F(ButtonTest, PressElsewhereReachesTheWorldAndNeverClicks) {
    Input::InjectPointer(kElsewhere, true);
    Frame();
    EXPECT_FALSE(Input::pointerConsumedByUi());
    // Sliding onto the button and letting go there is no click: the press began elsewhere.
    Input::InjectPointerMove(OnButton());
    Frame();
    EXPECT_FALSE(button->pressed());
    Input::InjectPointer(OnButton(), false);
    Frame();
    EXPECT_EQ(probe->pings, 0);
    // The first two frames are held and reach the world, even with the pointer over the button in
    // the second. The third is false because the pointer is up, not because the UI took it.
    EXPECT_EQ(world->heldFrames, (std::vector<bool>{true, true, false}));
}

TEST_F(ButtonTest, OneFrameTapClicksOnce) {
    // Press and release are both injected before a frame runs, as with a tap shorter than a frame.
    // The extra frames leave room for the two events to be handled in turn and would also expose a
    // second click.
    Input::InjectPointer(OnButton(), true);
    Input::InjectPointer(OnButton(), false);
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(probe->pings, 1);
}

TEST_F(ButtonTest, TouchTapClicksLikeTheMouse) {
    Input::InjectFinger(4, OnButton(), engine::FingerPhase::Down);
    Frame();
    EXPECT_TRUE(Input::pointerConsumedByUi());
    Input::InjectFinger(4, OnButton(), engine::FingerPhase::Up);
    Frame();
    EXPECT_EQ(probe->pings, 1);
}

TEST_F(ButtonTest, TouchOnAButtonDragsNothingInTheWorld) {
    int drags = 0;
    int handler = engine::Gestures::Add([&](const engine::GestureEvent& e) {
        // Both kinds count, since a quick slide could be reported as a swipe rather than a drag.
        if (e.kind == engine::GestureEvent::Kind::Drag || e.kind == engine::GestureEvent::Kind::Swipe) ++drags;
    });
    Input::InjectFinger(1, OnButton(), engine::FingerPhase::Down);
    Frame();
    // The finger travels far outside the button, so the movement is long enough to be a gesture;
    // what suppresses it is where the touch began.
    Input::InjectFinger(1, OnButton() - glm::vec2(300, 0), engine::FingerPhase::Move);
    Frame();
    Input::InjectFinger(1, OnButton() - glm::vec2(400, 0), engine::FingerPhase::Up);
    Frame();
    EXPECT_EQ(drags, 0);

    // The next touch, begun elsewhere, drags again.
    Input::InjectFinger(2, kElsewhere, engine::FingerPhase::Down);
    Frame();
    Input::InjectFinger(2, kElsewhere + glm::vec2(100, 0), engine::FingerPhase::Move);
    Frame();
    EXPECT_EQ(drags, 1);
    // The handler holds a reference to the local drags, so it must be removed before the test
    // returns.
    engine::Gestures::Remove(handler);
}

TEST_F(ButtonTest, ButtonsActAtTimeScaleZero) {
    // The fixture's destructor puts the scale back to 1, so later tests are not left with stopped
    // time.
    engine::Time::SetTimeScale(0);
    Input::InjectPointer(OnButton(), true);
    Frame();
    Input::InjectPointer(OnButton(), false);
    Frame();
    EXPECT_EQ(probe->pings, 1);
}

TEST_F(ButtonTest, DisabledButtonNeitherTakesNorClicks) {
    button->SetEnabled(false);
    Input::InjectPointer(OnButton(), true);
    Frame();
    EXPECT_FALSE(Input::pointerConsumedByUi());
    Input::InjectPointer(OnButton(), false);
    Frame();
    EXPECT_EQ(probe->pings, 0);
    // The direct call, which needs no pointer, obeys the enabled flag too and reports that nothing
    // was pressed.
    EXPECT_FALSE(engine::UiSystem::PressButton(button->gameObject()));
}

TEST_F(ButtonTest, ButtonHiddenDuringThePressDoesNotClick) {
    Input::InjectPointer(OnButton(), true);
    Frame();
    button->gameObject().SetActive(false);
    Input::InjectPointer(OnButton(), false);
    Frame();
    EXPECT_EQ(probe->pings, 0);
}

// The constructor already added entry 0, a Ping. The three added here become 1 (Say), 2 (no
// target) and 3 (Ping), which gives two pings and the index 2 in the logged message.
TEST_F(ButtonTest, ClickRunsEveryEntryWithItsArgument) {
    auto& target = *scene.Find("Manager");
    button->onClick.push_back({&target, "ClickProbe.Say", "Level2"});
    button->onClick.push_back({nullptr, "ClickProbe.Ping", ""});
    button->onClick.push_back({&target, "ClickProbe.Ping", ""});
    EXPECT_TRUE(engine::UiSystem::PressButton(button->gameObject()));
    EXPECT_EQ(probe->pings, 2) << "an entry without a target is skipped, the rest run";
    EXPECT_EQ(probe->words, std::vector<std::string>{"Level2"});
    EXPECT_EQ(engine::Log::Count("button \"Pause\", onClick 2 (ClickProbe.Ping): no target object"), 1);
}

// Lets field data refer to objects of the test scene by name. It keeps a reference, so the scene
// must outlive it.
struct SceneRefs : engine::RefResolver {
    explicit SceneRefs(engine::Scene& s) : scene(s) {}
    engine::GameObject* FindObject(std::string_view name) override { return scene.Find(name); }
    engine::Scene& scene;
};

TEST_F(ButtonTest, OnClickReadsAndWritesSceneData) {
    const engine::FieldInfo* field = engine::Registry::Get().Find("Button")->FindField("onClick");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isReference);
    SceneRefs refs(scene);
    Json data = Json::parse(R"([{"target": "@Manager", "operation": "ClickProbe.Say", "arg": "Level3"},
                                {"target": "@Manager", "operation": "ClickProbe.Ping"}])");
    field->set(*button, data, refs);
    // Two entries, not three: setting the field replaces the list, including the entry added by
    // the constructor.
    ASSERT_EQ(button->onClick.size(), 2u);
    EXPECT_EQ(button->onClick[0].target, scene.Find("Manager"));
    EXPECT_EQ(button->onClick[0].arg, "Level3");
    EXPECT_EQ(button->onClick[1].arg, "");
    // The second entry had no "arg" in the data, so equality also requires that an empty argument
    // is left out when writing.
    EXPECT_EQ(field->get(*button), data);
}

TEST_F(ButtonTest, BadOnClickDataNamesTheFault) {
    const engine::FieldInfo* field = engine::Registry::Get().Find("Button")->FindField("onClick");
    SceneRefs refs(scene);
    struct Case {
        const char* name;
        const char* json;
        const char* wanted;  // part of the message
    } cases[] = {
        {"not an object", R"(["@Manager"])", "element 0"},
        {"no target", R"([{"operation": "ClickProbe.Ping"}])", "target: missing"},
        {"null target", R"([{"target": null, "operation": "ClickProbe.Ping"}])", "found null"},
        {"unknown object", R"([{"target": "@Nobody", "operation": "ClickProbe.Ping"}])", "Nobody"},
        {"no class", R"([{"target": "@Manager", "operation": "Ping"}])", "Class.Operation"},
        {"number arg", R"([{"target": "@Manager", "operation": "ClickProbe.Say", "arg": 2}])", "arg: wanted a string"},
        {"misspelt key", R"([{"target": "@Manager", "operaton": "ClickProbe.Ping"}])", "operaton"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            field->set(*button, Json::parse(c.json), refs);
            // Reached only when set did not throw, which means the bad data was taken.
            ADD_FAILURE() << "accepted";
        } catch (const engine::FieldError& e) {
            // Only a fragment of the message is compared, enough to show that it points to the
            // faulty element, key or value while leaving the wording free.
            EXPECT_NE(std::string(e.what()).find(c.wanted), std::string::npos) << e.what();
        }
    }
}

}  // namespace
