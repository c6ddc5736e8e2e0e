// Scenario queries answered by the modules beyond the core.
#include "app/WorldQueries.h"

#include "engine/anim/Animator.h"
#include "engine/core/ConfigFault.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/flow/Flowchart.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiLayout.h"
#include "engine/view/Camera.h"

namespace app {

// Looks up a component on the given object, or the main camera, and copies one value out of it or
// writes one into it. Functions that return bool fill the output only on success and `why` only on
// failure, so a caller can keep an earlier value across a failed query. A missing component and a
// caught ConfigFault both end as a false return with text that can be shown as it stands. Nothing
// is cached between calls, so each answer reflects the scene at that moment.
bool ScreenPointOfWorld(glm::vec3 world, glm::vec2& screenPixels, std::string& why) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) {
        why = "no main camera";
        return false;
    }
    glm::vec3 point = camera->WorldToScreenPoint(world);
    // This test has to come before the bounds test: a point behind the camera can still project to
    // x and y inside the screen.
    if (point.z <= 0) {
        why = "the point is behind the camera";
        return false;
    }
    // A player taps only what the screen shows.
    const glm::vec2 screen = engine::Input::screenSize();
    // The edges count as on screen: with a width of 1280, x = 1280 passes and x = 1280.5 fails.
    // The message cuts coordinates to whole pixels.
    if (point.x < 0 || point.y < 0 || point.x > screen.x || point.y > screen.y) {
        why = "the point is off the screen, at (" + std::to_string(int(point.x)) + ", " + std::to_string(int(point.y)) +
              ")";
        return false;
    }
    screenPixels = glm::vec2(point);
    return true;
}

bool ButtonCentre(engine::GameObject& object, glm::vec2& screenPixels, std::string& why) {
    // Checked first so that a hidden button is reported as inactive, not as something that is no
    // button.
    if (!object.activeInHierarchy()) {
        why = "\"" + object.name + "\" is not active";
        return false;
    }
    auto centre = engine::ButtonCenter(object.scene(), object);
    if (!centre) {
        why = "\"" + object.name + "\" is not a button on a canvas";
        return false;
    }
    screenPixels = *centre;
    return true;
}

bool AnimatorBool(engine::GameObject& object, const std::string& parameter, bool& value, std::string& why) {
    auto* animator = object.GetComponent<engine::Animator>();
    if (!animator) {
        why = "no Animator on \"" + object.name + "\"";
        return false;
    }
    try {
        value = animator->GetBool(parameter);
        return true;
    } catch (const engine::ConfigFault& e) {
        why = e.what();
        return false;
    }
}

bool AnimatorState(engine::GameObject& object, std::string& state, std::string& why) {
    auto* animator = object.GetComponent<engine::Animator>();
    if (!animator) {
        why = "no Animator on \"" + object.name + "\"";
        return false;
    }
    try {
        state = animator->currentStateName();
        return true;
    } catch (const engine::ConfigFault& e) {
        why = e.what();
        return false;
    }
}

namespace {
// Returns the first flowchart on the object that holds the variable, since one object may carry
// several. Null means none does, and `why` is then already filled in.
engine::Flowchart* FlowchartOf(engine::GameObject& object, const std::string& variable, std::string& why) {
    for (auto* flowchart : object.GetComponents<engine::Flowchart>()) {
        if (flowchart->HasVariable(variable)) return flowchart;
    }
    why = "no flowchart variable \"" + variable + "\" on \"" + object.name + "\"";
    return nullptr;
}
}  // namespace

bool FlowchartBool(engine::GameObject& object, const std::string& variable, bool& value, std::string& why) {
    engine::Flowchart* flowchart = FlowchartOf(object, variable, why);
    if (!flowchart) return false;
    value = flowchart->GetBooleanVariable(variable);
    return true;
}

// Sets only a variable that some flowchart already holds, so a misspelled name fails instead of
// creating a new one.
bool SetFlowchartBool(engine::GameObject& object, const std::string& variable, bool value, std::string& why) {
    engine::Flowchart* flowchart = FlowchartOf(object, variable, why);
    if (!flowchart) return false;
    flowchart->SetBooleanVariable(variable, value);
    return true;
}

bool TextOf(engine::GameObject& object, std::string& text, std::string& why) {
    auto* component = object.GetComponent<engine::Text>();
    if (!component) {
        why = "no Text on \"" + object.name + "\"";
        return false;
    }
    text = component->text;
    return true;
}

bool FillOf(engine::GameObject& object, float& amount, std::string& why) {
    auto* image = object.GetComponent<engine::Image>();
    if (!image) {
        why = "no Image on \"" + object.name + "\"";
        return false;
    }
    amount = image->fillAmount();
    return true;
}

bool FieldOfView(engine::GameObject* object, float& degrees, std::string& why) {
    // A given object without a Camera is a failure; it doesn't fall back to the main camera.
    engine::Camera* camera = object ? object->GetComponent<engine::Camera>() : engine::Camera::main();
    if (!camera) {
        why = object ? "no Camera on \"" + object->name + "\"" : "no main camera";
        return false;
    }
    degrees = camera->fov;
    return true;
}

void MoveObject(engine::GameObject& object, glm::vec3 position) {
    // An enabled agent is warped first. When there is none, or Warp returns false, the transform
    // is set directly, so the object moves either way.
    if (auto* agent = object.GetComponent<engine::NavMeshAgent>(); agent && agent->enabled()) {
        if (agent->Warp(position)) return;
    }
    object.transform().SetPosition(position);
}

}  // namespace app
