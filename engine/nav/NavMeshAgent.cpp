// NavMeshAgent: its state, and the crowd work it hands to the NavigationWorld.
#include "engine/nav/NavMeshAgent.h"

#include <cstring>

#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavigationWorld.h"

namespace engine {

namespace {

uint32_t Bits(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);  // the web build's library has no std::bit_cast
    return bits;
}

// The same bits (not merely equal: -0 and 0 differ), so NearestRef would answer the same.
bool SameBits(glm::vec3 a, glm::vec3 b) {
    return Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y) && Bits(a.z) == Bits(b.z);
}

}  // namespace

// Writes to isStopped and destination go through their setters, so they halt or redirect the
// agent, while speed, radius and the other plain fields are simply stored and read at the next
// agent step.
TIPTOE_REGISTER(NavMeshAgent) {
    registry.Type<NavMeshAgent>("NavMeshAgent")
        .Field("speed", &NavMeshAgent::speed)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed)
        .Field("acceleration", &NavMeshAgent::acceleration)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Field("radius", &NavMeshAgent::radius)
        .Field("height", &NavMeshAgent::height)
        .Field("updateRotation", &NavMeshAgent::updateRotation)
        .Property<bool>("isStopped", &NavMeshAgent::isStopped, &NavMeshAgent::SetIsStopped)
        // Read-only: writes are ignored.
        .Property<float>("remainingDistance", &NavMeshAgent::remainingDistance, [](NavMeshAgent&, float) {})
        .Property<glm::vec3>("velocity", &NavMeshAgent::velocity, [](NavMeshAgent&, glm::vec3) {})
        .Property<bool>("hasPath", &NavMeshAgent::hasPath, [](NavMeshAgent&, bool) {})
        .Property<glm::vec3>("destination", &NavMeshAgent::destination, &NavMeshAgent::SetDestination)
        .Operation("Stop", &NavMeshAgent::Stop)
        .Operation("Resume", &NavMeshAgent::Resume)
        .Operation("ResetPath", &NavMeshAgent::ResetPath);
}

// The world lists agents by raw pointer, so one still registered must take itself off. A world
// destroyed first has already nulled m_world.
NavMeshAgent::~NavMeshAgent() {
    if (m_world) m_world->Unregister(*this);
}

void NavMeshAgent::SetDestination(glm::vec3 p) {
    if (!isActiveAndEnabled()) return;
    // The same point on the same mesh would snap to the same goal: skip the mesh query.
    if (m_hasPath && m_world && p == m_asked && m_askedMesh == m_world->meshVersion()) return;
    glm::vec3 target = p;
    // A point that cannot be snapped leaves the earlier goal and path as they were. With no world
    // or an empty mesh the raw point is kept, and RequestMove snaps it once the agent has joined a
    // crowd.
    if (m_world && !m_world->navMesh().empty() && !SnapGoal(p, target)) return;
    if (m_world) {
        m_asked = p;
        m_askedMesh = m_world->meshVersion();
    }
    // The same goal again (callers may repeat theirs every frame) keeps the path it has.
    if (m_hasPath && glm::distance(target, m_destination) < 1e-3f) return;
    m_destination = target;
    const glm::vec3 at = transform().position();
    // A goal already within reach on x and z ends the path at once: with stoppingDistance 0 the
    // limit is 0.05, so a goal 0.03 away starts no move.
    if (m_world && m_world->InCrowd(*this) &&
        glm::distance(glm::vec2(at.x, at.z), glm::vec2(target.x, target.z)) <= arriveDistance()) {
        ResetPath();
        return;
    }
    m_hasPath = true;
    if (m_world) m_world->RequestMove(*this);
}

// Returns the polygon nearest p, or 0 with onMesh untouched. Misses are remembered too, so
// repeating a hopeless goal costs no second query. Unused slots carry mesh 0, which never matches
// because the world's version starts at 1 and only rises.
unsigned int NavMeshAgent::SnapGoal(glm::vec3 p, glm::vec3& onMesh) {
    const uint64_t mesh = m_world->meshVersion();
    for (const GoalSnap& snap : m_goalSnaps) {
        if (snap.mesh != mesh || !SameBits(snap.asked, p)) continue;
        if (snap.ref) onMesh = snap.onMesh;
        return snap.ref;
    }
    glm::vec3 snapped = onMesh;
    const unsigned int ref = m_world->navMesh().NearestRef(p, snapped);
    m_goalSnaps[m_nextGoalSnap] = {p, snapped, ref, mesh};
    // Overwrites the oldest slot in turn: 0, 1, 2, 3, then 0 again.
    m_nextGoalSnap = uint8_t((m_nextGoalSnap + 1) % m_goalSnaps.size());
    if (ref) onMesh = snapped;
    return ref;
}

float NavMeshAgent::remainingDistance() const {
    if (!m_hasPath) return 0;
    // With no world there is no mesh to measure along, so this is the straight line.
    if (!m_world) return glm::distance(transform().position(), m_destination);
    return m_world->RemainingDistance(*this);
}

glm::vec3 NavMeshAgent::velocity() const {
    if (!m_world || m_isStopped) return glm::vec3(0);
    return m_world->Velocity(*this);
}

void NavMeshAgent::SetIsStopped(bool stopped) {
    if (stopped == m_isStopped) return;
    // Must be set before RequestMove, which does nothing for an agent still marked stopped.
    m_isStopped = stopped;
    if (!m_world) return;
    if (stopped) {
        m_world->Halt(*this);
    } else {
        m_world->RequestMove(*this);
    }
}

// Leaves m_destination and m_isStopped alone. With m_hasPath false, SetDestination accepts the
// same point again as a new move.
void NavMeshAgent::ResetPath() {
    m_hasPath = false;
    if (m_world) m_world->Halt(*this);
}

bool NavMeshAgent::Warp(glm::vec3 p) {
    glm::vec3 onMesh = p;
    if (m_world && !m_world->navMesh().empty() && !m_world->navMesh().NearestPoint(p, onMesh)) return false;
    // Comes after the mesh test, so a failed warp changes nothing, and before Join, which would
    // request the old goal again if a path remained.
    ResetPath();
    transform().SetPosition(onMesh);
    // The crowd holds its own position for the agent; leaving and joining seeds it afresh from the
    // moved transform.
    if (m_world && m_world->InCrowd(*this)) {
        m_world->Leave(*this);
        m_world->Join(*this);
    }
    return true;
}

void NavMeshAgent::OnEnable() {
    if (auto* world = NavigationWorld::Current()) world->Register(*this);
}

// A disabled agent leaves the crowd where it stands and forgets its path.
void NavMeshAgent::OnDisable() {
    m_hasPath = false;
    if (m_world) m_world->Unregister(*this);
}

// Unregister nulls m_world, so the destructor's own check then finds nothing left to do.
void NavMeshAgent::OnDestroy() {
    if (m_world) m_world->Unregister(*this);
}

}  // namespace engine
