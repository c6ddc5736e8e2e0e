// What the scenario runner asks of the modules beyond the core: screen points through the
// main camera, button centres, animator parameters and states, flowchart variables, texts,
// fills, fields of view, agent warps. Each returns false with a reason when it cannot answer.
#pragma once

#include <string>

#include <glm/glm.hpp>

namespace engine {
class GameObject;
}

namespace app {

bool ScreenPointOfWorld(glm::vec3 world, glm::vec2& screenPixels, std::string& why);
bool ButtonCentre(engine::GameObject& object, glm::vec2& screenPixels, std::string& why);
bool AnimatorBool(engine::GameObject& object, const std::string& parameter, bool& value, std::string& why);
bool AnimatorState(engine::GameObject& object, std::string& state, std::string& why);
bool FlowchartBool(engine::GameObject& object, const std::string& variable, bool& value, std::string& why);
bool SetFlowchartBool(engine::GameObject& object, const std::string& variable, bool value, std::string& why);
bool TextOf(engine::GameObject& object, std::string& text, std::string& why);
bool FillOf(engine::GameObject& object, float& amount, std::string& why);
// object null: the main camera.
bool FieldOfView(engine::GameObject* object, float& degrees, std::string& why);
// Teleports the object; an agent on it is warped so it stays on the navmesh.
void MoveObject(engine::GameObject& object, glm::vec3 position);

}  // namespace app
