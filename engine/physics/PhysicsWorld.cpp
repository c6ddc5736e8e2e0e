// The Bullet collision world of one engine: colliders in and out, syncing them with their
// transforms, casts, capsule sweeps and the trigger pass.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletMath.h"

namespace engine {

TIPTOE_SUBSYSTEM(PhysicsWorld, order::kPhysics);

namespace {

constexpr float kFarthestRay = 1.0e6f;  // an unbounded cast still needs an end for the tree
constexpr float kMinSize = 1.0e-4f;

struct {
    Engine* engine = nullptr;
    PhysicsWorld* world = nullptr;
} s_current;

std::unique_ptr<btConvexShape> MakeBulletShape(const ColliderShape& shape) {
    switch (shape.kind) {
    case ColliderShape::Kind::Box: {
        btVector3 half = ToBullet(glm::max(shape.halfExtents, glm::vec3(kMinSize)));
        auto box = std::make_unique<btBoxShape>(half);
        // Bullet rounds a box's corners by its margin; keep it small next to thin walls.
        box->setMargin(std::min(btScalar(0.04), half.minAxis() > 0 ? half[half.minAxis()] * btScalar(0.2) : kMinSize));
        return box;
    }
    case ColliderShape::Kind::Sphere:
        return std::make_unique<btSphereShape>(std::max(shape.radius, kMinSize));
    case ColliderShape::Kind::Capsule:
        return std::make_unique<btCapsuleShape>(std::max(shape.radius, kMinSize), 2 * shape.halfHeight);
    }
    return nullptr;
}

int GroupOf(const Collider& collider) {
    if (collider.isTrigger) return group::kTrigger;
    return collider.gameObject().layer == Layer::IgnoreRaycast ? group::kIgnoreRaycast : group::kSolid;
}

int MaskOf(int collisionGroup) { return collisionGroup == group::kTrigger ? group::kTriggerMask : group::kSolidMask; }

// Nearest solid hit along a ray, from the broadphase tree's leaves.
struct NearestRayHit : btDbvt::ICollide {
    using btDbvt::ICollide::Process;
    glm::vec3 origin;
    glm::vec3 direction;
    float nearest;
    Collider* collider = nullptr;
    glm::vec3 normal{0};

    void Process(const btDbvtNode* leaf) override {
        auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
        // Triggers and the IgnoreRaycast layer are in other groups.
        if (proxy->m_collisionFilterGroup != group::kSolid) return;
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        auto* candidate = static_cast<Collider*>(object->getUserPointer());
        float distance = 0;
        glm::vec3 n{0};
        if (!candidate->worldShape().Raycast(origin, direction, nearest, distance, n)) return;
        if (collider && distance >= nearest) return;
        nearest = distance;
        collider = candidate;
        normal = n;
    }
};

// Exact overlap of two shapes whose bounds touch.
struct TouchTest : btCollisionWorld::ContactResultCallback {
    bool touching = false;
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (point.getDistance() <= 0) touching = true;
        return 0;
    }
};

struct SweepHit : btCollisionWorld::ClosestConvexResultCallback {
    const btCollisionObject* self;
    btVector3 motion;

    SweepHit(const btCollisionObject* selfObject, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), self(selfObject), motion(to - from) {
        m_collisionFilterGroup = group::kQuery;
        m_collisionFilterMask = group::kSolid | group::kIgnoreRaycast;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (proxy->m_clientObject == self) return false;
        return ClosestConvexResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? result.m_hitNormalLocal
                                         : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                               result.m_hitNormalLocal;
        // Already touching and moving away or along the surface: not a hit.
        if (n.dot(motion) >= -1e-6f * motion.length()) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
};

} // namespace

struct PhysicsWorld::Bullet {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    btAlignedObjectArray<const btDbvtNode*> rayStack;  // kept between casts: no allocation per cast
};

PhysicsWorld::PhysicsWorld(Engine& engine) : m_engine(engine), m_bullet(std::make_unique<Bullet>()) {}

PhysicsWorld::~PhysicsWorld() {
    // Colliders may outlive the world (the scene goes after the subsystems): they forget it.
    for (Collider* collider : m_inWorld) {
        m_bullet->world.removeCollisionObject(collider->m_object.get());
        collider->m_slot = -1;
    }
    for (auto& [id, collider] : m_colliders) collider->m_world = nullptr;
    if (s_current.world == this) s_current = {};
}

PhysicsWorld* PhysicsWorld::Current() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return nullptr;
    if (s_current.engine != engine || !s_current.world) s_current = {engine, engine->Find<PhysicsWorld>()};
    return s_current.world;
}

// ---- colliders in and out ----

void PhysicsWorld::Add(Collider& collider) {
    if (collider.m_slot >= 0) return;
    if (collider.m_id == 0) {
        collider.m_id = ++m_nextId;
        m_colliders[collider.m_id] = &collider;
    }
    if (!collider.m_object) {
        collider.m_object = std::make_unique<btCollisionObject>();
        collider.m_object->setUserPointer(&collider);
    }
    Pose(collider);
    AddToBullet(collider);
    collider.m_slot = static_cast<int>(m_inWorld.size());
    m_inWorld.push_back(&collider);
    ++m_addedSinceRebalance;
}

void PhysicsWorld::AddToBullet(Collider& collider) {
    collider.m_group = GroupOf(collider);
    btCollisionObject* object = collider.m_object.get();
    object->setCollisionFlags(collider.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0);
    m_bullet->world.addCollisionObject(object, collider.m_group, MaskOf(collider.m_group));
}

void PhysicsWorld::Remove(Collider& collider) {
    if (collider.m_slot < 0) return;
    m_bullet->world.removeCollisionObject(collider.m_object.get());
    Collider* last = m_inWorld.back();
    m_inWorld[collider.m_slot] = last;
    last->m_slot = collider.m_slot;
    m_inWorld.pop_back();
    collider.m_slot = -1;
}

void PhysicsWorld::Forget(Collider& collider, bool tellOthers) {
    Remove(collider);
    if (collider.m_id != 0) {
        m_triggers.Forget(collider, m_colliders, tellOthers);
        m_colliders.erase(collider.m_id);
    }
    collider.m_world = nullptr;
}

// ---- following the transforms ----

void PhysicsWorld::SyncIfStale() {
    if (m_stale) SyncTransforms();
}

void PhysicsWorld::SyncTransforms() {
    // By index: a collider whose group changed is re-added in its own slot.
    for (size_t i = 0; i < m_inWorld.size(); ++i) SyncCollider(*m_inWorld[i]);
    m_stale = false;
}

void PhysicsWorld::SyncCollider(Collider& collider) {
    const Transform& transform = collider.transform();
    if (transform.worldVersion() == collider.m_syncedVersion && collider.sizeFields() == collider.m_syncedSize &&
        collider.center == collider.m_syncedCenter && collider.isTrigger == collider.m_syncedTrigger &&
        collider.gameObject().layer == collider.m_syncedLayer) {
        return;
    }
    Pose(collider);
    if (collider.m_slot < 0) return;
    if (GroupOf(collider) != collider.m_group) {
        m_bullet->world.removeCollisionObject(collider.m_object.get());
        AddToBullet(collider);
    } else {
        m_bullet->world.updateSingleAabb(collider.m_object.get());
    }
}

void PhysicsWorld::Pose(Collider& collider) {
    const Transform& transform = collider.transform();
    collider.m_syncedVersion = transform.worldVersion();
    collider.m_syncedSize = collider.sizeFields();
    collider.m_syncedCenter = collider.center;
    collider.m_syncedTrigger = collider.isTrigger;
    collider.m_syncedLayer = collider.gameObject().layer;

    glm::vec3 scale = transform.lossyScale();
    glm::quat rotation = transform.rotation();
    ColliderShape shape = collider.ScaledShape(scale);
    shape.center = transform.position() + rotation * (scale * collider.center);
    shape.rotation = collider.keepsUpright() ? glm::quat(1, 0, 0, 0) : rotation;
    if (!collider.m_bulletShape || !shape.SameSize(collider.m_shape)) {
        collider.m_bulletShape = MakeBulletShape(shape);
        collider.m_object->setCollisionShape(collider.m_bulletShape.get());
    }
    collider.m_shape = shape;
    collider.m_object->setWorldTransform(btTransform(ToBullet(shape.rotation), ToBullet(shape.center)));
}

// ---- casts ----

bool PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit) {
    ++m_castCount;
    float length = glm::length(direction);
    if (!(length > 0) || !(maxDistance >= 0)) return false;
    SyncIfStale();

    NearestRayHit ray;
    ray.origin = origin;
    ray.direction = direction / length;
    ray.nearest = std::min(maxDistance, kFarthestRay);
    btVector3 from = ToBullet(origin);
    btVector3 to = ToBullet(origin + ray.direction * ray.nearest);
    btVector3 inverse;
    for (int i = 0; i < 3; ++i) inverse[i] = ray.direction[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / ray.direction[i];
    unsigned int signs[3] = {inverse[0] < 0, inverse[1] < 0, inverse[2] < 0};
    btVector3 none(0, 0, 0);
    for (btDbvt& tree : m_bullet->broadphase.m_sets) {
        tree.rayTestInternal(tree.m_root, from, to, inverse, signs, ray.nearest, none, none, m_bullet->rayStack, ray);
    }
    if (!ray.collider) return false;
    hit.point = origin + ray.direction * ray.nearest;
    hit.distance = ray.nearest;
    hit.normal = ray.normal;
    hit.collider = ray.collider;
    return true;
}

bool PhysicsWorld::Linecast(glm::vec3 from, glm::vec3 to, RaycastHit& hit) {
    glm::vec3 line = to - from;
    float length = glm::length(line);
    if (!(length > 0)) return false;
    return Raycast(from, line / length, length, hit);
}

bool PhysicsWorld::SweepCapsule(const Collider& self, glm::vec3 from, glm::vec3 to, float& fraction, glm::vec3& normal) {
    if (!self.m_bulletShape || from == to) return false;
    SyncIfStale();
    btVector3 start = ToBullet(from);
    btVector3 end = ToBullet(to);
    SweepHit sweep(self.m_object.get(), start, end);
    btQuaternion upright = btQuaternion::getIdentity();
    m_bullet->world.convexSweepTest(self.m_bulletShape.get(), btTransform(upright, start), btTransform(upright, end), sweep);
    if (!sweep.hasHit()) return false;
    fraction = sweep.m_closestHitFraction;
    normal = ToGlm(sweep.m_hitNormalWorld);
    return true;
}

void PhysicsWorld::DrawLine(glm::vec3 from, glm::vec3 to, glm::vec4 colour) { m_debugLines.push_back({from, to, colour}); }

// ---- the frame ----

void PhysicsWorld::BeginFrame() { m_stale = true; }

void PhysicsWorld::SceneEnding(Scene&) { m_triggers.Clear(); }

void PhysicsWorld::PhysicsStep() {
    SyncTransforms();
    RebalanceAfterManyAdds();
    FindOverlaps();
    m_triggers.Step(m_overlaps, m_colliders);
    // The callbacks and the next step's FixedUpdate may move things.
    m_stale = true;
}

void PhysicsWorld::RebalanceAfterManyAdds() {
    // Bullet's tree is tuned a little each step; a scene built at once casts slowly until then.
    if (m_addedSinceRebalance < 64 || m_addedSinceRebalance * 4 < m_inWorld.size()) return;
    m_bullet->broadphase.optimize();
    m_addedSinceRebalance = 0;
}

void PhysicsWorld::FindOverlaps() {
    m_bullet->world.computeOverlappingPairs();
    m_overlaps.clear();
    btBroadphasePairArray& pairs = m_bullet->broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        auto* a = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
        auto* b = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
        // Bounds overlap; the shapes may not.
        TouchTest touch;
        m_bullet->world.contactPairTest(a, b, touch);
        if (!touch.touching) continue;
        auto* first = static_cast<Collider*>(a->getUserPointer());
        auto* second = static_cast<Collider*>(b->getUserPointer());
        m_overlaps.push_back(TriggerPair::Of(first->m_id, second->m_id));
    }
}

void PhysicsWorld::AfterUpdate() { m_stale = true; }

void PhysicsWorld::EndFrame() {
    m_debugLines.clear();
    m_stale = true;
}

} // namespace engine
