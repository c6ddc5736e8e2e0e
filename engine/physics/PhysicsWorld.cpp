// The Bullet collision world of one engine: colliders in and out, syncing them with their
// transforms, casts, capsule sweeps and the trigger pass.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletMath.h"

namespace engine {

TIPTOE_SUBSYSTEM(PhysicsWorld, order::kPhysics);

namespace {

constexpr float kFarthestRay = 1.0e6f;  // an unbounded cast still needs an end for the tree
constexpr float kMinSize = 1.0e-4f;
// A moving ray target keeps its leaf until it strays this far: walkers rarely re-insert.
constexpr float kLeafMargin = 0.2f;
// Bullet's pair search re-inserts a moved box and searches its tree from the root each time the
// box leaves its own 5 cm margin; moving colliders hand it a box larger by this much up to
// twice this, the share set by the collider's id, so walkers that set off together (a row of
// guards turning at their waypoints) do not all leave their boxes in the same step.
constexpr float kPairMargin = 0.3f;
// Casts from one point share the targets around it up to this reach; longer ones walk the tree.
constexpr float kShareReach = 16.0f;
constexpr float kShareSlack = 1.0e-3f;  // rounding in the callers' rim points must not miss the box
constexpr int kTreePassesPerStep = 8;
// Short casts find their targets in square cells on the ground plan this wide; a target
// covering more cells than kWideCells is asked by every short cast instead (a floor).
constexpr float kCellSize = 8.0f;
constexpr int kWideCells = 16;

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
    case ColliderShape::Kind::Sphere: return std::make_unique<btSphereShape>(std::max(shape.radius, kMinSize));
    case ColliderShape::Kind::Capsule:
        return std::make_unique<btCapsuleShape>(std::max(shape.radius, kMinSize), 2 * shape.halfHeight);
    }
    return nullptr;
}

int GroupOf(const Collider& collider) {
    if (collider.isTrigger) return group::kTrigger;
    return collider.gameObject().layer == Layer::IgnoreRaycast ? group::kIgnoreRaycast : group::kSolid;
}

float PairMarginOf(uint64_t id) {
    // Ids in turn spread evenly over the range (the golden ratio's fractions).
    const double share = std::fmod(double(id) * 0.6180339887498949, 1.0);
    return kPairMargin * float(1.0 + share);
}

int MaskOf(int collisionGroup) { return collisionGroup == group::kTrigger ? group::kTriggerMask : group::kSolidMask; }

// Whether a ray from origin meets the box before nearest; inverse is 1 / direction per axis.
bool RayMeetsBox(glm::vec3 lo, glm::vec3 hi, glm::vec3 origin, glm::vec3 inverse, float nearest) {
    float enter = 0;
    float leave = nearest;
    for (int i = 0; i < 3; ++i) {
        float t0 = (lo[i] - origin[i]) * inverse[i];
        float t1 = (hi[i] - origin[i]) * inverse[i];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    return enter <= leave;
}

bool RayMeetsBox(const btDbvtVolume& box, glm::vec3 origin, glm::vec3 inverse, float nearest) {
    return RayMeetsBox(ToGlm(box.Mins()), ToGlm(box.Maxs()), origin, inverse, nearest);
}

bool TightBoxesMeet(const btCollisionObject& a, const btCollisionObject& b) {
    btVector3 aLo, aHi, bLo, bHi;
    a.getCollisionShape()->getAabb(a.getWorldTransform(), aLo, aHi);
    b.getCollisionShape()->getAabb(b.getWorldTransform(), bLo, bHi);
    return TestAabbAgainstAabb2(aLo, aHi, bLo, bHi);
}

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
        btVector3 n = normalInWorldSpace
                          ? result.m_hitNormalLocal
                          : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // Already touching and moving away or along the surface: not a hit.
        if (n.dot(motion) >= -1e-6f * motion.length()) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
};

}  // namespace

struct PhysicsWorld::Bullet {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    btDbvt rayTargets;  // leaves hold the Collider
};

// The ray targets again, by the cells their leaves' boxes cover: a short cast asks the few
// cells round its start, whatever the size of the scene. Each cell keeps copies of its
// targets' boxes, so asking it reads one array. The cells cover the ground plan of what has
// been binned, growing as needed; a target covering many cells (a floor), or lying where the
// cells would grow too many, is on a list every short cast asks.
struct PhysicsWorld::TargetGrid {
    enum class Bin : uint8_t { None, Cells, Wide };
    struct Entry {
        glm::vec3 lo{0};
        glm::vec3 hi{0};
        Collider* collider = nullptr;
    };
    struct Span {
        int x0 = 0, z0 = 0, x1 = -1, z1 = -1;
        int64_t Count() const { return int64_t(x1 - x0 + 1) * int64_t(z1 - z0 + 1); }
    };
    static constexpr int64_t kMaxCells = int64_t(1) << 16;
    static constexpr int kGrowSlack = 8;  // cells added on each side when the cells grow

    Span bounds;                            // empty until the first target
    std::vector<std::vector<Entry>> cells;  // row by row of z, bounds.x0..x1 along each
    std::vector<Entry> wide;

    static int CellOf(float v) {
        // Kept to a range an int holds (a stray point far out, or not a number, lands at an end).
        float cell = std::floor(v / kCellSize);
        if (!(cell > -1.0e8f)) cell = -1.0e8f;
        if (!(cell < 1.0e8f)) cell = 1.0e8f;
        return int(cell);
    }
    static Span SpanOf(glm::vec3 lo, glm::vec3 hi) { return {CellOf(lo.x), CellOf(lo.z), CellOf(hi.x), CellOf(hi.z)}; }

    std::vector<Entry>& Cell(int x, int z) {
        return cells[size_t(z - bounds.z0) * size_t(bounds.x1 - bounds.x0 + 1) + size_t(x - bounds.x0)];
    }
    const std::vector<Entry>& Cell(int x, int z) const {
        return cells[size_t(z - bounds.z0) * size_t(bounds.x1 - bounds.x0 + 1) + size_t(x - bounds.x0)];
    }
    bool Covers(const Span& span) const {
        return span.x0 >= bounds.x0 && span.x1 <= bounds.x1 && span.z0 >= bounds.z0 && span.z1 <= bounds.z1;
    }

    static void Drop(std::vector<Entry>& entries, const Collider* collider) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].collider != collider) continue;
            entries.erase(entries.begin() + std::ptrdiff_t(i));
            return;
        }
    }

    void Remove(const Collider& collider, Bin bin, const Span& span) {
        if (bin == Bin::Wide) {
            Drop(wide, &collider);
        } else if (bin == Bin::Cells) {
            for (int z = span.z0; z <= span.z1; ++z) {
                for (int x = span.x0; x <= span.x1; ++x) Drop(Cell(x, z), &collider);
            }
        }
    }

    // Where the target went.
    Bin Insert(const Entry& entry, const Span& span) {
        if (span.Count() > kWideCells || !Grow(span)) {
            wide.push_back(entry);
            return Bin::Wide;
        }
        for (int z = span.z0; z <= span.z1; ++z) {
            for (int x = span.x0; x <= span.x1; ++x) Cell(x, z).push_back(entry);
        }
        return Bin::Cells;
    }

    // Makes the cells cover span, moving what they hold; false when they would grow too many.
    bool Grow(const Span& span) {
        if (!cells.empty() && Covers(span)) return true;
        Span grown{span.x0 - kGrowSlack, span.z0 - kGrowSlack, span.x1 + kGrowSlack, span.z1 + kGrowSlack};
        if (!cells.empty()) {
            grown = {std::min(grown.x0, bounds.x0), std::min(grown.z0, bounds.z0), std::max(grown.x1, bounds.x1),
                     std::max(grown.z1, bounds.z1)};
        }
        if (grown.Count() > kMaxCells) return false;
        std::vector<std::vector<Entry>> old;
        old.swap(cells);
        const Span was = bounds;
        bounds = grown;
        cells.resize(size_t(grown.Count()));
        if (old.empty()) return true;
        const size_t wasWidth = size_t(was.x1 - was.x0) + 1;
        for (int z = was.z0; z <= was.z1; ++z) {
            for (int x = was.x0; x <= was.x1; ++x) {
                // Each cell's entries in their own order, so a cell keeps its order.
                Cell(x, z) = std::move(old[size_t(z - was.z0) * wasWidth + size_t(x - was.x0)]);
            }
        }
        return true;
    }

    static bool Meets(const Entry& e, glm::vec3 lo, glm::vec3 hi) {
        return e.lo.x <= hi.x && e.hi.x >= lo.x && e.lo.y <= hi.y && e.hi.y >= lo.y && e.lo.z <= hi.z && e.hi.z >= lo.z;
    }

    // Every target whose box meets lo..hi, once each.
    template <class Visit>
    void ForEachMeeting(glm::vec3 lo, glm::vec3 hi, Visit visit) const {
        for (const Entry& e : wide) {
            if (Meets(e, lo, hi)) visit(e);
        }
        if (cells.empty()) return;
        const Span asked = SpanOf(lo, hi);
        const Span query{std::max(asked.x0, bounds.x0), std::max(asked.z0, bounds.z0), std::min(asked.x1, bounds.x1),
                         std::min(asked.z1, bounds.z1)};
        for (int z = query.z0; z <= query.z1; ++z) {
            for (int x = query.x0; x <= query.x1; ++x) {
                for (const Entry& e : Cell(x, z)) {
                    if (!Meets(e, lo, hi)) continue;
                    // A target over several cells answers in the first of them the query asks.
                    if (x != std::max(query.x0, CellOf(e.lo.x)) || z != std::max(query.z0, CellOf(e.lo.z))) continue;
                    visit(e);
                }
            }
        }
    }
};

// One cast in progress: the nearest hit so far.
struct PhysicsWorld::RayProbe {
    glm::vec3 origin{0};
    glm::vec3 direction{0};
    glm::vec3 inverse{0};
    float nearest = 0;
    Collider* collider = nullptr;
    glm::vec3 normal{0};

    // False for a cast that misses whatever lies ahead (a zero direction, a negative reach).
    bool Aim(glm::vec3 from, glm::vec3 towards, float maxDistance) {
        float length = glm::length(towards);
        if (!(length > 0) || !(maxDistance >= 0)) return false;
        origin = from;
        direction = towards / length;
        nearest = std::min(maxDistance, kFarthestRay);
        for (int i = 0; i < 3; ++i) inverse[i] = direction[i] == 0 ? float(BT_LARGE_FLOAT) : 1 / direction[i];
        return true;
    }

    void Test(const btDbvtNode* leaf) {
        Test(ToGlm(leaf->volume.Mins()), ToGlm(leaf->volume.Maxs()), static_cast<Collider*>(leaf->data));
    }

    void Test(glm::vec3 lo, glm::vec3 hi, Collider* candidate) {
        if (!RayMeetsBox(lo, hi, origin, inverse, nearest)) return;
        float distance = 0;
        glm::vec3 n{0};
        if (!candidate->worldShape().Raycast(origin, direction, nearest, distance, n)) return;
        Take(candidate, distance, n);
    }

    // Test for a candidate known not to hold the origin.
    void TestOutside(glm::vec3 lo, glm::vec3 hi, Collider* candidate) {
        if (!RayMeetsBox(lo, hi, origin, inverse, nearest)) return;
        float distance = 0;
        glm::vec3 n{0};
        if (!candidate->worldShape().RaycastFromOutside(origin, direction, nearest, distance, n)) return;
        Take(candidate, distance, n);
    }

    // Of two hits at the same distance the collider that joined the world first wins, in
    // whatever order the targets were asked: a fan and lone casts agree.
    void Take(Collider* candidate, float distance, glm::vec3 n) {
        if (collider && (distance > nearest || (distance == nearest && candidate->m_id > collider->m_id))) return;
        nearest = distance;
        collider = candidate;
        normal = n;
    }

    void Report(RaycastHit& hit) const {
        hit.point = origin + direction * nearest;
        hit.distance = nearest;
        hit.normal = normal;
        hit.collider = collider;
    }
};

// A target near a fan's origin, outside it, with a bounding sphere seen from the origin: a ray
// can only meet it when its direction is within the sphere's angle round toCentre and it
// reaches past closest.
struct PhysicsWorld::FanCandidate {
    glm::vec3 lo{0};  // its leaf's box
    glm::vec3 hi{0};
    Collider* collider = nullptr;
    glm::vec3 toCentre{0};
    float minAlong = 0;  // direction · toCentre must reach this
    float closest = 0;
};

PhysicsWorld::PhysicsWorld(Engine& engine)
    : m_engine(engine), m_bullet(std::make_unique<Bullet>()), m_grid(std::make_unique<TargetGrid>()) {}

PhysicsWorld::~PhysicsWorld() {
    // Colliders may outlive the world (the scene goes after the subsystems): they forget it.
    for (Collider* collider : m_inWorld) {
        DropRayTarget(*collider);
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
    PlaceRayTarget(collider);
}

void PhysicsWorld::PlaceRayTarget(Collider& collider) {
    if (collider.m_group != group::kSolid) {
        DropRayTarget(collider);
        return;
    }
    btVector3 lo, hi;
    collider.m_bulletShape->getAabb(collider.m_object->getWorldTransform(), lo, hi);
    btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
    if (!collider.m_solidLeaf) {
        // Tight at first: most targets (floors, walls) never move, and a ray skimming a floor
        // should not reach its exact test. Only one that moves gets the margin.
        collider.m_solidLeaf = m_bullet->rayTargets.insert(bounds, &collider);
    } else if (!m_bullet->rayTargets.update(collider.m_solidLeaf, bounds, kLeafMargin)) {
        return;
    }
    ++m_targetsVersion;
    BinRayTarget(collider);
}

void PhysicsWorld::BinRayTarget(Collider& collider) {
    const btDbvtNode* leaf = collider.m_solidLeaf;
    const TargetGrid::Span old{collider.m_cells[0], collider.m_cells[1], collider.m_cells[2], collider.m_cells[3]};
    m_grid->Remove(collider, TargetGrid::Bin(collider.m_bin), old);
    collider.m_bin = uint8_t(TargetGrid::Bin::None);
    if (!leaf) return;
    const TargetGrid::Entry entry{ToGlm(leaf->volume.Mins()), ToGlm(leaf->volume.Maxs()), &collider};
    const TargetGrid::Span span = TargetGrid::SpanOf(entry.lo, entry.hi);
    collider.m_cells = {span.x0, span.z0, span.x1, span.z1};
    collider.m_bin = uint8_t(m_grid->Insert(entry, span));
}

void PhysicsWorld::DropRayTarget(Collider& collider) {
    if (!collider.m_solidLeaf) return;
    m_bullet->rayTargets.remove(collider.m_solidLeaf);
    collider.m_solidLeaf = nullptr;
    ++m_targetsVersion;
    BinRayTarget(collider);
}

void PhysicsWorld::Remove(Collider& collider) {
    if (collider.m_slot < 0) return;
    DropRayTarget(collider);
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
    const Transform& transform = collider.gameObject().transform();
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
        PlacePairBox(collider);
        PlaceRayTarget(collider);
    }
}

void PhysicsWorld::PlacePairBox(Collider& collider) {
    btCollisionObject* object = collider.m_object.get();
    btBroadphaseProxy* proxy = object->getBroadphaseHandle();
    btVector3 lo, hi;
    collider.m_bulletShape->getAabb(object->getWorldTransform(), lo, hi);
    // As Bullet widens the boxes it places itself, for its contact threshold.
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    lo -= threshold;
    hi += threshold;
    const btVector3& heldLo = proxy->m_aabbMin;
    const btVector3& heldHi = proxy->m_aabbMax;
    if (heldLo.x() <= lo.x() && heldLo.y() <= lo.y() && heldLo.z() <= lo.z() && hi.x() <= heldHi.x() &&
        hi.y() <= heldHi.y() && hi.z() <= heldHi.z()) {
        return;
    }
    const float pad = PairMarginOf(collider.m_id);
    const btVector3 margin(pad, pad, pad);
    m_bullet->broadphase.setAabb(proxy, lo - margin, hi + margin, &m_bullet->dispatcher);
}

void PhysicsWorld::Pose(Collider& collider) {
    const Transform& transform = collider.transform();
    collider.m_posedAt = ++m_poseClock;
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
    RayProbe ray;
    if (!ray.Aim(origin, direction, maxDistance)) return false;
    SyncIfStale();

    const glm::vec3 end = origin + ray.direction * ray.nearest;
    const glm::vec3 lo = glm::min(origin, end);
    const glm::vec3 hi = glm::max(origin, end);
    const bool sharedHolds = m_sharedVersion == m_targetsVersion && glm::all(glm::greaterThanEqual(lo, m_sharedMin)) &&
                             glm::all(glm::lessThanEqual(hi, m_sharedMax));
    if (sharedHolds) {
        CastThroughShared(ray);
    } else if (ray.nearest <= kShareReach) {
        // A short cast gathers what lies within its reach all round: the next casts from here
        // (a tap's neighbours) test only that.
        ShareTargetsAround(origin, ray.nearest * (1 + kShareSlack) + kShareSlack);
        CastThroughShared(ray);
    } else {
        CastThroughTree(ray);
    }

    if (!ray.collider) return false;
    ray.Report(hit);
    return true;
}

void PhysicsWorld::RaycastFan(glm::vec3 origin, std::span<const FanRay> rays, std::span<RaycastHit> hits) {
    assert(hits.size() >= rays.size());
    m_castCount += rays.size();
    m_fanProbes.resize(rays.size());
    float reach = 0;
    bool any = false;
    // The box round every ray's whole length: a cone's rim lies flat, so the floor beneath it
    // and whatever stands behind the fan are never candidates.
    glm::vec3 fanLo = origin, fanHi = origin;
    for (size_t i = 0; i < rays.size(); ++i) {
        hits[i] = RaycastHit{};
        RayProbe& probe = m_fanProbes[i];
        probe = RayProbe{};
        if (!probe.Aim(origin, rays[i].direction, rays[i].maxDistance)) {
            probe.nearest = -1;  // marks a ray that misses
            continue;
        }
        reach = std::max(reach, probe.nearest);
        const glm::vec3 end = origin + probe.direction * probe.nearest;
        fanLo = glm::min(fanLo, end);
        fanHi = glm::max(fanHi, end);
        any = true;
    }
    if (!any) return;
    SyncIfStale();

    if (reach > kShareReach) {
        for (RayProbe& probe : m_fanProbes) {
            if (probe.nearest >= 0) CastThroughTree(probe);
        }
    } else {
        const float slack = reach * kShareSlack + kShareSlack;
        GatherFanCandidates(origin, fanLo - slack, fanHi + slack);
        for (RayProbe& probe : m_fanProbes) {
            if (probe.nearest < 0) continue;
            for (const FanCandidate& c : m_fanCandidates) {
                if (c.closest > probe.nearest) continue;
                if (glm::dot(probe.direction, c.toCentre) < c.minAlong) continue;
                probe.TestOutside(c.lo, c.hi, c.collider);
            }
        }
    }
    for (size_t i = 0; i < rays.size(); ++i) {
        const RayProbe& probe = m_fanProbes[i];
        if (probe.nearest >= 0 && probe.collider) probe.Report(hits[i]);
    }
}

void PhysicsWorld::GatherFanCandidates(glm::vec3 origin, glm::vec3 lo, glm::vec3 hi) {
    m_fanCandidates.clear();
    m_grid->ForEachMeeting(lo, hi, [&](const TargetGrid::Entry& e) {
        // A ray never hits what it starts in: the guard's own capsule is dropped once per fan.
        // Only a box round the origin can hold it.
        const bool boxHolds = glm::all(glm::lessThanEqual(e.lo - kShareSlack, origin)) &&
                              glm::all(glm::lessThanEqual(origin, e.hi + kShareSlack));
        if (boxHolds && e.collider->worldShape().Contains(origin)) return;
        // The sphere round the leaf's box, a little larger so rounding never drops a ray the
        // box test would pass.
        const float radius = glm::length(e.hi - e.lo) * 0.5f * (1 + kShareSlack) + kShareSlack;
        FanCandidate c;
        c.lo = e.lo;
        c.hi = e.hi;
        c.collider = e.collider;
        c.toCentre = (e.lo + e.hi) * 0.5f - origin;
        const float distanceSquared = glm::dot(c.toCentre, c.toCentre);
        if (distanceSquared <= radius * radius) {
            c.minAlong = -std::numeric_limits<float>::infinity();
            c.closest = 0;
        } else {
            c.minAlong = std::sqrt(distanceSquared - radius * radius);
            c.closest = std::sqrt(distanceSquared) - radius;
        }
        m_fanCandidates.push_back(c);
    });
}

void PhysicsWorld::CastThroughTree(RayProbe& ray) {
    m_walk.clear();
    if (m_bullet->rayTargets.m_root) m_walk.push_back(m_bullet->rayTargets.m_root);
    while (!m_walk.empty()) {
        const btDbvtNode* node = m_walk.back();
        m_walk.pop_back();
        if (node->isleaf()) {
            ray.Test(node);
            continue;
        }
        if (!RayMeetsBox(node->volume, ray.origin, ray.inverse, ray.nearest)) continue;
        m_walk.push_back(node->childs[0]);
        m_walk.push_back(node->childs[1]);
    }
}

void PhysicsWorld::CastThroughShared(RayProbe& ray) const {
    for (const SharedTarget& target : m_shared) ray.Test(target.lo, target.hi, target.collider);
}

void PhysicsWorld::ShareTargetsAround(glm::vec3 origin, float reach) {
    m_sharedMin = origin - glm::vec3(reach);
    m_sharedMax = origin + glm::vec3(reach);
    m_sharedVersion = m_targetsVersion;
    m_shared.clear();
    m_grid->ForEachMeeting(m_sharedMin, m_sharedMax, [&](const TargetGrid::Entry& e) {
        m_shared.push_back({e.lo, e.hi, e.collider});
    });
}

bool PhysicsWorld::Linecast(glm::vec3 from, glm::vec3 to, RaycastHit& hit) {
    glm::vec3 line = to - from;
    float length = glm::length(line);
    if (!(length > 0)) return false;
    return Raycast(from, line / length, length, hit);
}

void PhysicsWorld::LinecastFan(glm::vec3 from, std::span<const glm::vec3> ends, std::span<RaycastHit> hits) {
    // Short lines whose box holds no target all miss: a cone in the open (most of them, most
    // of the time) costs one look at the cells round it.
    glm::vec3 lo = from, hi = from;
    float reachSquared = 0;
    for (const glm::vec3& end : ends) {
        lo = glm::min(lo, end);
        hi = glm::max(hi, end);
        reachSquared = std::max(reachSquared, glm::dot(end - from, end - from));
    }
    const float reach = std::sqrt(reachSquared);
    if (reach > 0 && reach <= kShareReach) {
        SyncIfStale();
        const float slack = reach * kShareSlack + kShareSlack;
        GatherFanCandidates(from, lo - slack, hi + slack);
        if (m_fanCandidates.empty()) {
            m_castCount += ends.size();
            for (size_t i = 0; i < ends.size(); ++i) hits[i] = RaycastHit{};
            return;
        }
    }
    m_fanLines.resize(ends.size());
    for (size_t i = 0; i < ends.size(); ++i) {
        // As Linecast: a line of no length misses.
        glm::vec3 line = ends[i] - from;
        float length = glm::length(line);
        m_fanLines[i] = length > 0 ? FanRay{line / length, length} : FanRay{};
    }
    RaycastFan(from, m_fanLines, hits);
}

bool PhysicsWorld::SweepCapsule(const Collider& self, glm::vec3 from, glm::vec3 to, float& fraction,
                                glm::vec3& normal) {
    if (!self.m_bulletShape || from == to) return false;
    SyncIfStale();
    btVector3 start = ToBullet(from);
    btVector3 end = ToBullet(to);
    SweepHit sweep(self.m_object.get(), start, end);
    btQuaternion upright = btQuaternion::getIdentity();
    m_bullet->world.convexSweepTest(self.m_bulletShape.get(), btTransform(upright, start), btTransform(upright, end),
                                    sweep);
    if (!sweep.hasHit()) return false;
    fraction = sweep.m_closestHitFraction;
    normal = ToGlm(sweep.m_hitNormalWorld);
    return true;
}

void PhysicsWorld::DrawLine(glm::vec3 from, glm::vec3 to, glm::vec4 colour) {
    m_debugLines.push_back({from, to, colour});
}

// ---- the frame ----

void PhysicsWorld::BeginFrame() { m_stale = true; }

void PhysicsWorld::SceneEnding(Scene&) { m_triggers.Clear(); }

void PhysicsWorld::PhysicsStep() {
    SyncTransforms();
    RebalanceAfterManyAdds();
    FindOverlaps();
    m_triggers.Step(m_overlaps, m_colliders, m_engine.scene());
    // The callbacks and the next step's FixedUpdate may move things.
    m_stale = true;
}

void PhysicsWorld::RebalanceAfterManyAdds() {
    // The trees are tuned a little each step; a scene built at once casts slowly until then.
    m_bullet->rayTargets.optimizeIncremental(kTreePassesPerStep);
    if (m_addedSinceRebalance < 64 || m_addedSinceRebalance * 4 < m_inWorld.size()) return;
    m_bullet->broadphase.optimize();
    m_bullet->rayTargets.optimizeTopDown();
    m_addedSinceRebalance = 0;
}

void PhysicsWorld::FindOverlaps() {
    m_bullet->world.computeOverlappingPairs();
    m_overlaps.clear();
    btBroadphasePairArray& pairs = m_bullet->broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        btBroadphasePair& pair = pairs[i];
        auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        auto* first = static_cast<Collider*>(a->getUserPointer());
        auto* second = static_cast<Collider*>(b->getUserPointer());
        // The pair remembers its last answer and the pose clock then (a waypoint on the floor
        // is asked every step); Bullet leaves this field to its users and zeroes it in new pairs.
        const auto remembered = reinterpret_cast<uintptr_t>(pair.m_internalInfo1);
        const uint64_t askedAt = remembered >> 1;
        bool touching = remembered & 1;
        if (askedAt == 0 || first->m_posedAt > askedAt || second->m_posedAt > askedAt) {
            // The boxes Bullet holds overlap, but they are loose round what moves; the shapes'
            // own boxes come first, as the exact test costs far more.
            touching = TightBoxesMeet(*a, *b);
            if (touching) {
                TouchTest touch;
                m_bullet->world.contactPairTest(a, b, touch);
                touching = touch.touching;
            }
            pair.m_internalInfo1 = reinterpret_cast<void*>(uintptr_t(m_poseClock << 1) | uintptr_t(touching));
        }
        if (touching) m_overlaps.push_back(TriggerOverlap::Of(*first, *second));
    }
}

void PhysicsWorld::AfterUpdate() { m_stale = true; }

void PhysicsWorld::EndFrame() {
    m_debugLines.clear();
    m_stale = true;
}

}  // namespace engine
