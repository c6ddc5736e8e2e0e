// The collider base: a shape that follows its object's transform (position, rotation, scale),
// is in the physics world while it is enabled on an active object, and is either solid (rays
// and the character controller stop at it) or a trigger volume.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/physics/ColliderShape.h"

class btCollisionObject;
class btConvexShape;
struct btDbvtNode;

namespace engine {

class PhysicsWorld;
class Scene;
enum class Callback;

class Collider : public Behaviour {
public:
    Collider();  // out of line, with the destructor: the Bullet types are complete only there
    ~Collider() override;

    // The shape in world units as of the last sync with the transform.
    const ColliderShape& worldShape() const { return m_shape; }
    bool inWorld() const { return m_slot >= 0; }
    // The world's id for this collider (trigger pairs hold it); 0 before it first joins.
    uint64_t physicsId() const { return m_id; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The shape after the object's scale, around the local origin.
    virtual ColliderShape ScaledShape(glm::vec3 lossyScale) const = 0;
    // The size fields packed together, so a change made through the registry is noticed.
    virtual glm::vec4 sizeFields() const = 0;
    // True when the shape stays upright whatever the object's rotation.
    virtual bool keepsUpright() const { return false; }

    // The world this collider lives in, or null without an engine.
    PhysicsWorld* world();
    // A setter changed the shape: sync it before the next query.
    void MarkChanged();

public:
    bool isTrigger = false;
    glm::vec3 center{0};

private:
    friend class PhysicsWorld;
    friend void TellObject(Collider& self, Callback callback, Collider& other, const Scene* scene);
    PhysicsWorld* m_world = nullptr;
    uint64_t m_id = 0;
    int m_slot = -1;  // index in the world's list of colliders in the Bullet world
    std::unique_ptr<btCollisionObject> m_object;
    std::unique_ptr<btConvexShape> m_bulletShape;
    ColliderShape m_shape;
    // What the world last synced from, to skip colliders that did not change.
    uint64_t m_syncedVersion = 0;
    glm::vec4 m_syncedSize{-1};
    glm::vec3 m_syncedCenter{0};
    bool m_syncedTrigger = false;
    Layer m_syncedLayer = Layer::Default;
    int m_group = 0;
    btDbvtNode* m_solidLeaf = nullptr;
    uint64_t m_posedAt = 0;  // the world's pose clock when it last moved or changed shape
    // Where the world's grid of ray targets holds it: none, its cells (x0, z0, x1, z1), wide.
    std::array<int, 4> m_cells{0, 0, -1, -1};
    uint8_t m_bin = 0;
    // The trigger callbacks no behaviour of its object defines, as of that scene's version.
    uint16_t m_deafTo = 0;
    const Scene* m_deafScene = nullptr;
    uint64_t m_deafAsOf = 0;
};

}  // namespace engine
