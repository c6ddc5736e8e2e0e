// The collider lifecycle: in the world while enabled on an active object, out when disabled,
// deactivated or destroyed.
#include "engine/physics/Collider.h"

#include "engine/core/Registry.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

TIPTOE_REGISTER(Collider) {
    registry.Type<Collider>("Collider").Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
}

Collider::Collider() = default;

Collider::~Collider() {
    if (m_world) m_world->Forget(*this, false);
}

PhysicsWorld* Collider::world() {
    if (!m_world) m_world = PhysicsWorld::Current();
    return m_world;
}

void Collider::MarkChanged() {
    if (!m_world) return;
    m_world->MarkStale();
}

void Collider::Awake() { world(); }

void Collider::OnEnable() {
    if (PhysicsWorld* physics = world()) physics->Add(*this);
}

void Collider::OnDisable() {
    if (m_world) m_world->Remove(*this);
}

void Collider::OnDestroy() {
    if (m_world) m_world->Forget(*this, true);
}

}  // namespace engine
