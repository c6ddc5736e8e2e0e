// Tiny flowchart scenes: an engine with a scene loaded from a few lines of JSON, a probe
// component whose operations flowcharts call, and helpers to tap, press and read variables.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/flow/FlowDialogue.h"
#include "engine/flow/FlowSystem.h"
#include "engine/flow/Flowchart.h"
#include "engine/input/Input.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSystem.h"
#include "engine/view/Camera.h"

namespace flowtest {

constexpr float kFrame = 1.0f / 60.0f;

// Registered as "FlowProbe": "FlowProbe.Ping" counts calls, "FlowProbe.Echo" keeps its argument.
class FlowProbe : public engine::Behaviour {
public:
    void Ping() { ++pings; }
    void Echo(const std::string& text) { echoes.push_back(text); }

    int32_t pings = 0;
    std::vector<std::string> echoes;
};

class FlowFixture : public ::testing::Test {
public:
    FlowFixture() { engine::Input::Reset(); }
    ~FlowFixture() override {
        engine::Input::Reset();
        if (m_logListener >= 0) engine::Log::RemoveListener(m_logListener);
    }

    // objects: the JSON of the scene's objects list.
    engine::Scene& Load(const std::string& objects) {
        std::string text = R"({"name": "FlowTest", "objects": )" + objects + "}";
        engine::SceneLoader loader(TIPTOE_ASSET_DIR "/prefabs");
        engine.StartScene(loader.LoadText(text, "flow.json", 0));
        return *engine.scene();
    }

    void Frames(int count = 1) {
        for (int i = 0; i < count; ++i) engine.RunFrame(kFrame);
    }

    engine::GameObject& Object(const std::string& name) {
        engine::GameObject* object = engine.scene()->Find(name);
        if (!object) throw std::runtime_error("no object " + name);
        return *object;
    }
    engine::Flowchart& Chart(const std::string& name) { return *Object(name).GetComponent<engine::Flowchart>(); }
    bool Var(const std::string& object, const std::string& name) { return Chart(object).GetBooleanVariable(name); }
    FlowProbe& Probe(const std::string& name) { return *Object(name).GetComponent<FlowProbe>(); }

    // Clicks a dialogue button as a finished tap on it would; false when it is not shown.
    bool Press(const std::string& button) {
        engine::GameObject* object = engine.scene()->Find(button);
        return object && object->activeInHierarchy() && engine::UiSystem::PressButton(*object);
    }
    engine::FlowDialogue* Dialogue() {
        engine::GameObject* object = engine.scene()->Find("FlowDialogue");
        return object ? object->GetComponent<engine::FlowDialogue>() : nullptr;
    }
    bool DialogueShown() {
        engine::GameObject* panel = engine.scene()->Find("DialoguePanel");
        return panel && panel->activeInHierarchy();
    }
    std::string DialogueLine() {
        engine::FlowDialogue* dialogue = Dialogue();
        return dialogue && dialogue->showing() ? dialogue->line() : "";
    }

    // A press and release on the screen point where the main camera sees position.
    void TapWorld(glm::vec3 position) {
        glm::vec3 screen = engine::Camera::main()->WorldToScreenPoint(position);
        TapScreen({screen.x, screen.y});
    }
    void TapScreen(glm::vec2 point) {
        engine::Input::InjectPointer(point, true);
        Frames();
        engine::Input::InjectPointer(point, false);
        Frames();
    }

    void CaptureLog() {
        m_logListener =
            engine::Log::AddListener([this](engine::LogLevel, const std::string& line) { logged.push_back(line); });
    }

    engine::Engine engine{engine::EngineOptions{}};
    std::vector<std::string> logged;

private:
    int m_logListener = -1;
};

// A camera at (0, 5, -6) looking down at the origin, where the tests put their devices.
inline const char* kCamera =
    R"({"name": "Camera", "transform": {"position": [0, 5, -6], "rotation": [40, 0, 0]},
        "components": [{"type": "Camera"}]})";

}  // namespace flowtest
