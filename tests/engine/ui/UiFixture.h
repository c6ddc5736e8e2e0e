// A tiny UI scene built in code: an engine, an empty scene, a canvas, and helpers to add
// rectangles under it.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Gestures.h"
#include "engine/input/Input.h"
#include "engine/ui/UiLayout.h"

namespace uitest {

constexpr float kFrame = 1.0f / 60.0f;

class UiFixture : public ::testing::Test {
protected:
    UiFixture() : scene(engine.StartEmptyScene("Ui")) {
        engine::Input::Reset();
        canvas = &scene.CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    ~UiFixture() override {
        engine::Input::Reset();
        engine::Time::SetTimeScale(1);
    }

    // A rectangle with the anchors meeting at anchor, placed by pivot and pos.
    engine::GameObject& Rect(std::string name, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 pos, glm::vec2 size,
                             engine::GameObject* parent = nullptr) {
        auto& object = scene.CreateObject(std::move(name), parent ? parent : canvas);
        auto& rt = object.AddComponent<engine::RectTransform>();
        rt.anchorMin = anchor;
        rt.anchorMax = anchor;
        rt.pivot = pivot;
        rt.pos = pos;
        rt.size = size;
        return object;
    }

    const engine::UiElement* Find(const std::vector<engine::UiElement>& layout, const engine::GameObject& object) {
        for (auto& e : layout) {
            if (e.object == &object) return &e;
        }
        return nullptr;
    }

    void Frame() { engine.RunFrame(kFrame); }

    engine::Engine engine;
    engine::Scene& scene;
    engine::GameObject* canvas = nullptr;
};

}  // namespace uitest
