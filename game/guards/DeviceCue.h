// Which guard a device would call: while the thief stands within a device's reach (its ring
// bright), every guard that device sends for wears a small mark over its head and a faint line
// runs on the floor from the device to it, so she learns who will come before she operates it. A guard answers the
// devices whose reach holds a place it is sent to (its Distraction1..3); nothing is placed per level but the mark's
// colour.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

class DistractableGuard;
namespace engine {
class GameObject;
}

class DeviceCue : public engine::Behaviour {
public:
    // The devices (the objects of tapped blocks with a range) this guard answers.
    const std::vector<uint64_t>& devices() const { return m_devices; }
    bool shown() const { return m_shown; }

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

public:
    // The mark's colour: the device ring's own by default; a level that tells guard classes
    // by colour gives each guard its class's.
    glm::vec4 color{0.45f, 1, 0.6f, 1};
    static constexpr float kHeight = 2.25f;  // the mark's tip above the guard's feet

private:
    TIPTOE_REGISTERED(DeviceCue);
    std::vector<uint64_t> m_devices;  // object ids
    uint64_t m_markId = 0;            // the mark and the line, objects of their own at the scene's root
    uint64_t m_lineId = 0;
    bool m_shown = false;

    void FindDevices(const DistractableGuard& guard);
    // The device whose ring is bright, or null.
    const engine::GameObject* DeviceWithinReach() const;
    void Show(const engine::GameObject* device);
};
