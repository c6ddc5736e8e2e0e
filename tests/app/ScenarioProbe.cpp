// The runner's probe component.
#include "ScenarioProbe.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

// The probe's methods leave marks that a scenario can check: a field, a static flag, a log line, a
// requested scene or a changed time scale. Registration at the end ties them to the strings that
// steps use, such as "Probe/ScenarioProbe.count".
void ScenarioProbe::Increment() {
    ++count;
    touched = true;
    engine::Log::Info("Probe Hit");
}

void ScenarioProbe::SetLabel(const std::string& text) { label = text; }
void ScenarioProbe::LoadNext() { engine::SceneManager::LoadSceneAsync(nextScene); }
void ScenarioProbe::Freeze() { engine::Time::SetTimeScale(0); }
void ScenarioProbe::Update() { ++framesSeen; }

TIPTOE_REGISTER(ScenarioProbe) {
    registry.Type<ScenarioProbe>("ScenarioProbe")
        .Operation("Increment", &ScenarioProbe::Increment)
        .Operation("SetLabel", &ScenarioProbe::SetLabel)
        .Operation("LoadNext", &ScenarioProbe::LoadNext)
        .Operation("Freeze", &ScenarioProbe::Freeze)
        .Field("count", &ScenarioProbe::count)
        .Field("label", &ScenarioProbe::label)
        .Field("nextScene", &ScenarioProbe::nextScene)
        .Field("framesSeen", &ScenarioProbe::framesSeen);
    // The flag belongs to the class, so it is registered under its full name and needs no object.
    registry.Static("ScenarioProbe.touched", &ScenarioProbe::touched);
}
