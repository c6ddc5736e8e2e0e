// A tiny component the runner's tests poke at: counts, logs and loads on request.
#pragma once

#include <string>

#include "engine/core/Component.h"

class ScenarioProbe : public engine::Behaviour {
public:
    void Increment();
    void SetLabel(const std::string& text);
    void LoadNext();
    void Freeze();
protected:
    void Update() override;
public:
    int32_t count = 0;
    std::string label;
    std::string nextScene;
    int32_t framesSeen = 0;
    static inline bool touched = false;
};
