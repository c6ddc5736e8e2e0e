// The flowcharts' frame step, after Update (and after the UI's clicks): it ends the blocks of
// flowcharts whose object went inactive, gathers this frame's events (a press on the world,
// keys, the player entering watched triggers, messages), starts the blocks they name, and
// resumes running blocks. Messages sent meanwhile reach every flowchart in the same step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Subsystem.h"
#include "engine/flow/FlowReach.h"

namespace engine {

class Collider;
class FlowDialogue;
class Flowchart;
class GameObject;

class FlowSystem : public Subsystem {
public:
    explicit FlowSystem(Engine& engine);

    void SceneStarted(Scene& scene) override;
    void SceneEnding(Scene& scene) override;
    void AfterUpdate() override;

    // The current engine's flow system, or null.
    static FlowSystem* Current();

    void Send(std::string message);
    // Messages sent in this scene so far, so a line hears only those sent once it showed.
    uint64_t messagesSent() const { return m_sent; }
    void PlayerEntered(uint64_t objectId);
    // The current scene's dialogue box, built on first use.
    FlowDialogue& dialogue();
    // Null until a block showed the box in this scene.
    FlowDialogue* existingDialogue() const;
    // What a press at this point of the window taps for the flowcharts: the object its ray hits,
    // or the tapped block's object it lands close beside; null when the ray hits nothing.
    GameObject* TapTargetAt(Scene& scene, glm::vec2 windowPixels);
    // The reach rings round the objects of tapped blocks with a range.
    const FlowReachRings& reachRings() const { return m_rings; }

private:
    GameObject* TappedObject(const std::vector<Flowchart*>& flowcharts) const;
    GameObject* TapTarget(const std::vector<Flowchart*>& flowcharts, glm::vec2 windowPixels) const;
    GameObject* FindPlayer(Scene& scene) const;
    void Step(Scene& scene);

    // The scene's flowcharts in hierarchy order, found again only when objects come or go.
    const std::vector<Flowchart*>& Flowcharts(Scene& scene);

    Engine& m_engine;
    std::vector<Flowchart*> m_flowcharts;
    const Scene* m_flowchartScene = nullptr;
    uint64_t m_flowchartVersion = ~uint64_t(0);
    uint64_t m_dialogueId = 0;
    std::vector<std::string> m_messages;
    uint64_t m_sent = 0;
    std::vector<uint64_t> m_entered;
    FlowReachRings m_rings;
};

// Put by flowcharts on the objects their playerEnters blocks and lines name: tells the flow
// system when the player's collider (ContentRules::playerTag) comes into a trigger volume there.
class FlowTriggerWatch : public Behaviour {
public:
    bool holdsPlayer() const { return !m_inside.empty(); }

protected:
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    std::vector<uint64_t> m_inside;  // the player's colliders in the volume, by physics id
};

}  // namespace engine
