// The physics world of one Engine: Bullet's collision world holding every enabled collider,
// the casts behind the Physics facade, the trigger pass after each physics step, and the
// frame's debug lines.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Subsystem.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Triggers.h"

namespace engine {

class Engine;

class PhysicsWorld : public Subsystem {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    // The current engine's world, or null when there is no engine.
    static PhysicsWorld* Current();

    bool Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit);
    bool Linecast(glm::vec3 from, glm::vec3 to, RaycastHit& hit);
    // hits holds at least as many entries as rays (ends).
    void RaycastFan(glm::vec3 origin, std::span<const FanRay> rays, std::span<RaycastHit> hits);
    void LinecastFan(glm::vec3 from, std::span<const glm::vec3> ends, std::span<RaycastHit> hits);
    void DrawLine(glm::vec3 from, glm::vec3 to, glm::vec4 colour);
    // Lines drawn this frame; cleared at the frame's end.
    const std::vector<DebugLine>& debugLines() const { return m_debugLines; }

    // Brings every collider whose transform or fields changed up to date.
    void SyncTransforms();
    // Syncs when a frame phase began or a collider changed since the last sync.
    void SyncIfStale();

    // Where a capsule collider moving from its world centre towards to first touches a solid
    // collider, as a fraction of the way; false when the way is clear. Hits it is already
    // leaving or sliding along do not count.
    bool SweepCapsule(const Collider& self, glm::vec3 from, glm::vec3 to, float& fraction, glm::vec3& normal);

    // Collider side.
    void Add(Collider& collider);
    void Remove(Collider& collider);
    // The collider is going: out of the world, and its trigger overlaps end (told when
    // tellOthers, while it can still be read).
    void Forget(Collider& collider, bool tellOthers);
    void SyncCollider(Collider& collider);
    void MarkStale() { m_stale = true; }

    size_t colliderCount() const { return m_inWorld.size(); }
    // Ray and line casts made since the world was created (benchmarks report casts per second).
    uint64_t castCount() const { return m_castCount; }

    void BeginFrame() override;
    void SceneEnding(Scene& scene) override;
    void PhysicsStep() override;
    void AfterUpdate() override;
    void EndFrame() override;

private:
    struct Bullet;

    struct RayProbe;
    struct FanCandidate;
    struct TargetGrid;

    void Pose(Collider& collider);
    void AddToBullet(Collider& collider);
    // Bullet's pair search holds a box round each collider, loose once it moves.
    void PlacePairBox(Collider& collider);
    // Solid colliders rays can hit live in a tree of their own, without triggers and the
    // IgnoreRaycast layer; these keep a collider's leaf in step with its pose and group.
    void PlaceRayTarget(Collider& collider);
    void DropRayTarget(Collider& collider);
    void BinRayTarget(Collider& collider);
    void CastThroughTree(RayProbe& ray);
    void CastThroughShared(RayProbe& ray) const;
    void ShareTargetsAround(glm::vec3 origin, float reach);
    // The targets whose boxes meet lo..hi, a box holding every ray of a fan from origin.
    void GatherFanCandidates(glm::vec3 origin, glm::vec3 lo, glm::vec3 hi);
    void RebalanceAfterManyAdds();
    void FindOverlaps();

    Engine& m_engine;
    std::unique_ptr<Bullet> m_bullet;
    std::unique_ptr<TargetGrid> m_grid;
    std::vector<Collider*> m_inWorld;
    uint64_t m_castCount = 0;
    uint64_t m_poseClock = 0;  // counts poses; a pair tested since neither side moved keeps its answer
    std::unordered_map<uint64_t, Collider*> m_colliders;  // every collider known by id
    uint64_t m_nextId = 0;
    size_t m_addedSinceRebalance = 0;
    bool m_stale = true;
    std::vector<TriggerOverlap> m_overlaps;  // this step's, reused
    std::vector<const btDbvtNode*> m_walk;   // the tree walk's stack, reused: no allocation per cast
    // Casts from one point (a sight fan, a cone's rim) share one walk of the tree: the ray
    // targets in a box round the point, valid while no target joins, leaves or moves out of
    // its leaf.
    uint64_t m_targetsVersion = 1;
    struct SharedTarget {
        glm::vec3 lo{0};  // its leaf's box
        glm::vec3 hi{0};
        Collider* collider = nullptr;
    };
    std::vector<SharedTarget> m_shared;
    glm::vec3 m_sharedMin{0};
    glm::vec3 m_sharedMax{0};
    uint64_t m_sharedVersion = 0;
    // A fan's rays and the targets round its origin that do not hold it, reused.
    std::vector<RayProbe> m_fanProbes;
    std::vector<FanRay> m_fanLines;
    std::vector<FanCandidate> m_fanCandidates;
    Triggers m_triggers;
    std::vector<DebugLine> m_debugLines;
};

}  // namespace engine
