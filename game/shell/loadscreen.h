// A loading scene's one job: load the scene it names as soon as it starts.
#pragma once

#include <string>

#include "engine/core/Component.h"

class loadscreen : public engine::Behaviour {
protected:
    void Start() override;

public:
    std::string LoadLevelName;  // the scene to load; only names of the build list load
};
