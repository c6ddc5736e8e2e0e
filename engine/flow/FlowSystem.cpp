// The flowcharts' frame step and the trigger watch that reports the player entering a volume.
#include "engine/flow/FlowSystem.h"

#include <algorithm>

#include "engine/core/ContentRules.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/flow/FlowDialogue.h"
#include "engine/flow/Flowchart.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/view/Camera.h"

namespace engine {
namespace {

// Blocks that send messages to each other settle within a frame; a longer chain goes on in
// the next one.
constexpr int kMessageRounds = 16;
constexpr float kTapDistance = 1000;

}  // namespace

TIPTOE_SUBSYSTEM(FlowSystem, order::kFlow);

FlowSystem::FlowSystem(Engine& engine) : m_engine(engine) {}

FlowSystem* FlowSystem::Current() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->Find<FlowSystem>() : nullptr;
}

void FlowSystem::SceneStarted(Scene& scene) {
    // Before the scene wakes, so a player standing in a volume at the start is heard.
    for (auto* flowchart : scene.FindComponents<Flowchart>(true)) flowchart->PlaceTriggerWatches();
}

void FlowSystem::SceneEnding(Scene&) {
    m_flowcharts.clear();
    m_flowchartScene = nullptr;
    m_dialogueId = 0;
    m_messages.clear();
    m_entered.clear();
    m_rings.Clear();
}

void FlowSystem::Send(std::string message) {
    m_messages.push_back(std::move(message));
    ++m_sent;
}

void FlowSystem::PlayerEntered(uint64_t objectId) { m_entered.push_back(objectId); }

FlowDialogue& FlowSystem::dialogue() {
    if (FlowDialogue* existing = existingDialogue()) return *existing;
    FlowDialogue& created = FlowDialogue::Create(*m_engine.scene());
    m_dialogueId = created.gameObject().id();
    return created;
}

FlowDialogue* FlowSystem::existingDialogue() const {
    Scene* scene = m_engine.scene();
    if (!scene || m_dialogueId == 0) return nullptr;
    GameObject* object = FindObjectById(*scene, m_dialogueId);
    return object ? object->GetComponent<FlowDialogue>() : nullptr;
}

void FlowSystem::AfterUpdate() {
    if (Scene* scene = m_engine.scene()) Step(*scene);
}

const std::vector<Flowchart*>& FlowSystem::Flowcharts(Scene& scene) {
    if (m_flowchartScene != &scene || m_flowchartVersion != scene.structureVersion()) {
        m_flowcharts = scene.FindComponents<Flowchart>(true);
        m_flowchartScene = &scene;
        m_flowchartVersion = scene.structureVersion();
    }
    return m_flowcharts;
}

void FlowSystem::Step(Scene& scene) {
    // Objects a block creates wait for the next step; destroyed ones leave at the frame's end.
    const std::vector<Flowchart*>& flowcharts = Flowcharts(scene);
    FlowEvents events;
    events.tapped = TappedObject(flowcharts);
    events.player = FindPlayer(scene);
    m_rings.Step(scene, flowcharts, events.player, events.tapped);
    events.entered = std::exchange(m_entered, {});
    events.keys = true;

    for (auto* flowchart : flowcharts) {
        if (!flowchart->gameObject().activeInHierarchy()) {
            flowchart->StopBlocks();
            continue;
        }
        flowchart->PlaceTriggerWatches();
        flowchart->ResumeBlocks(events);
    }
    for (auto* flowchart : flowcharts) {
        events.start = flowchart->TakeStartPending();
        flowchart->StartBlocksOn(events);
    }
    // Messages: sent before this step or by the blocks it ran, heard by every flowchart.
    FlowEvents heard;
    for (int round = 0; round < kMessageRounds && !m_messages.empty(); ++round) {
        heard.messages = std::exchange(m_messages, {});
        heard.firstMessage = m_sent - heard.messages.size();
        for (auto* flowchart : flowcharts) {
            flowchart->HearBlocks(heard);
            flowchart->StartBlocksOn(heard);
        }
    }
}

GameObject* FlowSystem::TapTargetAt(Scene& scene, glm::vec2 windowPixels) {
    return TapTarget(Flowcharts(scene), windowPixels);
}

GameObject* FlowSystem::TappedObject(const std::vector<Flowchart*>& flowcharts) const {
    if (!Input::GetMouseButtonDown(0) || Input::pointerConsumedByUi()) return nullptr;
    return TapTarget(flowcharts, Input::mousePosition());
}

// A press that hits no tapped block's object may still land on one near it (FlowReach.h).
GameObject* FlowSystem::TapTarget(const std::vector<Flowchart*>& flowcharts, glm::vec2 windowPixels) const {
    Camera* camera = Camera::main();
    if (!camera) return nullptr;
    Ray ray = camera->ScreenPointToRay(windowPixels);
    RaycastHit hit;
    GameObject* hitObject = nullptr;
    if (Physics::Raycast(ray.origin, ray.direction, kTapDistance, hit)) hitObject = &hit.gameObject();
    bool onTarget = false;
    for (auto* flowchart : flowcharts) {
        for (const auto& block : flowchart->blocks()) {
            if (!hitObject || block.on.event != FlowEvent::Tapped) continue;
            GameObject* object = FindObjectById(flowchart->gameObject().scene(), block.on.objectId);
            onTarget = onTarget || (object && (hitObject == object || hitObject->IsDescendantOf(*object)));
        }
    }
    if (onTarget) return hitObject;
    // A press on the player is hers (selecting her), even right beside a device.
    const std::string& playerTag = ContentRules::Game().playerTag;
    for (GameObject* at = hitObject; at && !playerTag.empty(); at = at->parent()) {
        if (at->CompareTag(playerTag)) return hitObject;
    }
    if (GameObject* near = WidenedTapTarget(flowcharts, *camera, windowPixels)) return near;
    return hitObject;
}

GameObject* FlowSystem::FindPlayer(Scene& scene) const {
    const std::string& tag = ContentRules::Game().playerTag;
    if (tag.empty()) return nullptr;
    for (auto* object : scene.HierarchyOrder()) {
        if (object->activeInHierarchy() && object->CompareTag(tag)) return object;
    }
    return nullptr;
}

void FlowTriggerWatch::OnTriggerEnter(Collider& other) { OnTriggerStay(other); }

// A watch put down while the player already stood inside hears it on its first stay.
void FlowTriggerWatch::OnTriggerStay(Collider& other) {
    const std::string& tag = ContentRules::Game().playerTag;
    if (tag.empty() || !other.gameObject().CompareTag(tag)) return;
    if (std::find(m_inside.begin(), m_inside.end(), other.physicsId()) != m_inside.end()) return;
    m_inside.push_back(other.physicsId());
    if (FlowSystem* system = FlowSystem::Current()) system->PlayerEntered(gameObject().id());
}

void FlowTriggerWatch::OnTriggerExit(Collider& other) { std::erase(m_inside, other.physicsId()); }

TIPTOE_REGISTER(FlowTriggerWatch) { registry.Type<FlowTriggerWatch>("FlowTriggerWatch"); }

}  // namespace engine
