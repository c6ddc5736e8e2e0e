// ChangeMat: both bridge parts take one material on the player's entry, the other on leaving.
#include "game/player/ChangeMat.h"

#include "engine/core/ConfigFault.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/view/MeshRenderer.h"

namespace {

engine::MeshRenderer& RendererOf(engine::GameObject* part, const char* name) {
    engine::GameObject& object = engine::Require(part, name);
    return engine::Require(object.GetComponent<engine::MeshRenderer>(),
                           (std::string(name) + "'s MeshRenderer").c_str());
}

}  // namespace

void ChangeMat::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    Paint(Mat1, "Mat1");
}

void ChangeMat::OnTriggerExit(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    Paint(Mat2, "Mat2");
}

// First part, then second: an unset second part still leaves the first one painted.
void ChangeMat::Paint(const std::string& material, const char* materialName) {
    if (material.empty()) throw engine::ConfigFault(std::string(materialName) + " is not set");
    RendererOf(BridgePart1, "BridgePart1").material = material;
    RendererOf(BridgePart2, "BridgePart2").material = material;
}

TIPTOE_REGISTER(ChangeMat) {
    registry.Type<ChangeMat>("ChangeMat")
        .Field("Mat1", &ChangeMat::Mat1)
        .Field("Mat2", &ChangeMat::Mat2)
        .Field("BridgePart1", &ChangeMat::BridgePart1)
        .Field("BridgePart2", &ChangeMat::BridgePart2);
}
