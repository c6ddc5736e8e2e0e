// The navigation subsystem: mesh build at scene start, the crowd, and the agent step.
#include "engine/nav/NavigationWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

constexpr int kMinCrowdCapacity = 64;
constexpr float kTeleportDistance = 1e-3f;
constexpr int kMaxCorners = 256;

bool ActiveChain(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent()) {
        if (!o->activeSelf()) return false;
    }
    return true;
}

bool ReadVec3(const Json& j, glm::vec3& out) {
    if (!j.is_array() || j.size() != 3) return false;
    for (size_t i = 0; i < 3; ++i) {
        if (!j[i].is_number()) return false;
        out[static_cast<int>(i)] = j[i].get<float>();
    }
    return true;
}

// The object's box: its BoxCollider's, read through the registry, else the unit box.
glm::mat4 BoxToWorld(const GameObject& object) {
    glm::vec3 center(0), size(1);
    for (auto& c : object.components()) {
        const TypeInfo* type = c->typeInfo();
        if (!type || !type->Is("BoxCollider")) continue;
        if (const FieldInfo* f = type->FindField("center")) ReadVec3(f->get(*c), center);
        if (const FieldInfo* f = type->FindField("size")) ReadVec3(f->get(*c), size);
        break;
    }
    glm::mat4 box = glm::translate(glm::mat4(1), center) * glm::scale(glm::mat4(1), size);
    return object.transform().localToWorldMatrix() * box;
}

dtCrowdAgentParams AgentParams(NavMeshAgent& agent) {
    dtCrowdAgentParams p{};
    p.radius = std::max(agent.radius, 0.01f);
    p.height = std::max(agent.height, 0.01f);
    p.maxAcceleration = std::max(agent.acceleration, 0.0f);
    p.maxSpeed = std::max(agent.speed, 0.0f);
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 2;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.userData = &agent;
    return p;
}

float WrapAngle(float radians) {
    while (radians > glm::pi<float>()) radians -= glm::two_pi<float>();
    while (radians < -glm::pi<float>()) radians += glm::two_pi<float>();
    return radians;
}

glm::vec3 Vec(const float* v) { return {v[0], v[1], v[2]}; }

}  // namespace

TIPTOE_SUBSYSTEM(NavigationWorld, order::kNavigation);

NavigationWorld::NavigationWorld(Engine& engine) : m_engine(engine) {}

NavigationWorld::~NavigationWorld() {
    FreeCrowd();
    for (auto* agent : m_agents) {
        agent->m_world = nullptr;
        agent->m_crowdIndex = -1;
    }
}

NavigationWorld* NavigationWorld::Current() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->Find<NavigationWorld>() : nullptr;
}

void NavigationWorld::SceneStarted(Scene& scene) {
    Rebuild(scene, NavMeshSettings::FromJson(scene.settings().value("navmesh", Json::object())));
}

void NavigationWorld::SceneEnding(Scene&) {
    FreeCrowd();
    m_mesh.Clear();
    m_meshScene = nullptr;
    ++m_meshVersion;
}

bool NavigationWorld::RebuildNavMesh() {
    Scene* scene = m_engine.scene();
    if (!scene) return false;
    return Rebuild(*scene, NavMeshSettings::FromJson(scene->settings().value("navmesh", Json::object())));
}

bool NavigationWorld::RebuildNavMesh(const NavMeshSettings& settings) {
    Scene* scene = m_engine.scene();
    return scene && Rebuild(*scene, settings);
}

NavGeometry NavigationWorld::CollectGeometry(const Scene& scene) {
    NavGeometry geometry;
    for (auto& object : scene.objects()) {
        if (object->destroyed() || !ActiveChain(*object)) continue;
        const bool walkable = object->navRole == "walkable";
        if (!walkable && object->navRole != "obstacle") continue;
        geometry.AddBox(BoxToWorld(*object), walkable);
    }
    return geometry;
}

bool NavigationWorld::Rebuild(Scene& scene, const NavMeshSettings& settings) {
    FreeCrowd();
    const auto started = std::chrono::steady_clock::now();
    const bool built = m_mesh.Build(CollectGeometry(scene), settings);
    ++m_meshVersion;
    m_buildMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    m_meshScene = &scene;
    if (!built) {
        bool wanted = false;
        for (auto& object : scene.objects()) wanted = wanted || object->navRole == "walkable";
        if (wanted) Log::Warning("scene \"" + scene.name() + "\": navigation mesh has no walkable area");
        return false;
    }
    // Sized for the scene's agents, which mostly register after the build: growing the crowd
    // one doubling at a time would re-add every agent each time.
    size_t agents = m_agents.size();
    for (auto& object : scene.objects()) {
        if (object->destroyed() || !ActiveChain(*object)) continue;
        for (auto& c : object->components()) {
            auto* agent = dynamic_cast<NavMeshAgent*>(c.get());
            if (agent && agent->enabled() && !agent->m_world) ++agents;
        }
    }
    MakeCrowd(std::max(kMinCrowdCapacity, static_cast<int>(agents) * 3 / 2));
    return true;
}

void NavigationWorld::MakeCrowd(int capacity) {
    FreeCrowd();
    if (m_mesh.empty()) return;
    float maxRadius = 1.0f;
    for (auto* agent : m_agents) maxRadius = std::max(maxRadius, agent->radius);
    m_crowd = dtAllocCrowd();
    if (!m_crowd || !m_crowd->init(capacity, maxRadius, m_mesh.detourMesh())) {
        Log::Error("navigation: could not make a crowd of " + std::to_string(capacity) + " agents");
        FreeCrowd();
        return;
    }
    m_crowdCapacity = capacity;
    m_crowd->getEditableFilter(0)->setIncludeFlags(NavMesh::kWalkFlag);
    // Fine velocity sampling: a coarse one settles on standing still at a doorway's corner while
    // another agent stands a few metres beyond it.
    dtObstacleAvoidanceParams avoidance = *m_crowd->getObstacleAvoidanceParams(0);
    avoidance.velBias = 0.5f;
    avoidance.adaptiveDivs = 7;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 5;
    m_crowd->setObstacleAvoidanceParams(0, &avoidance);
    for (auto* agent : m_agents) Join(*agent);
}

void NavigationWorld::FreeCrowd() {
    for (auto* agent : m_agents) agent->m_crowdIndex = -1;
    dtFreeCrowd(m_crowd);
    m_crowd = nullptr;
    m_crowdCapacity = 0;
    m_crowdSize = 0;
}

void NavigationWorld::Register(NavMeshAgent& agent) {
    if (std::find(m_agents.begin(), m_agents.end(), &agent) != m_agents.end()) return;
    m_agents.push_back(&agent);
    agent.m_world = this;
    Join(agent);
}

void NavigationWorld::Unregister(NavMeshAgent& agent) {
    Leave(agent);
    std::erase(m_agents, &agent);
    agent.m_world = nullptr;
}

void NavigationWorld::Join(NavMeshAgent& agent) {
    if (!m_crowd || InCrowd(agent)) return;
    // An agent of a scene still loading waits for its own scene's mesh.
    if (&agent.gameObject().scene() != m_meshScene) return;
    if (m_crowdSize >= m_crowdCapacity) {
        MakeCrowd(m_crowdCapacity * 2);  // rejoins everyone, this agent too
        return;
    }
    Transform& transform = agent.transform();
    glm::vec3 onMesh;
    if (!m_mesh.NearestPoint(transform.position(), onMesh)) {
        // It tries again every frame; the log hears once until it has joined.
        if (!agent.m_warnedOffMesh) {
            Log::Warning("NavMeshAgent on \"" + agent.gameObject().name + "\" is far from the navigation mesh");
        }
        agent.m_warnedOffMesh = true;
        return;
    }
    // An agent placed off the mesh starts on its nearest point.
    transform.SetPosition(onMesh);
    agent.m_lastPosition = onMesh;
    const dtCrowdAgentParams params = AgentParams(agent);
    agent.m_crowdIndex = m_crowd->addAgent(&onMesh.x, &params);
    if (agent.m_crowdIndex < 0) return;
    ++m_crowdSize;
    agent.m_warnedOffMesh = false;
    agent.m_moveRequested = false;
    if (agent.m_hasPath) RequestMove(agent);
}

void NavigationWorld::Leave(NavMeshAgent& agent) {
    if (!InCrowd(agent)) return;
    m_crowd->removeAgent(agent.m_crowdIndex);
    agent.m_crowdIndex = -1;
    --m_crowdSize;
    agent.m_moveRequested = false;
}

void NavigationWorld::RequestMove(NavMeshAgent& agent) {
    if (!InCrowd(agent) || agent.m_isStopped || !agent.m_hasPath) return;
    // Aim the crowd at the nearest reachable point, so that its path is complete.
    glm::vec3 end, target;
    const unsigned int endRef = agent.SnapGoal(agent.m_destination, end);
    const dtPolyRef ref = endRef ? m_mesh.ReachableGoal(agent.transform().position(), end, endRef, target) : 0;
    if (!ref) return;
    agent.m_moveRequested = m_crowd->requestMoveTarget(agent.m_crowdIndex, ref, &target.x);
}

void NavigationWorld::Halt(NavMeshAgent& agent) {
    if (!InCrowd(agent)) return;
    m_crowd->resetMoveTarget(agent.m_crowdIndex);
    dtCrowdAgent* ag = m_crowd->getEditableAgent(agent.m_crowdIndex);
    ag->vel[0] = ag->vel[1] = ag->vel[2] = 0;
    ag->nvel[0] = ag->nvel[1] = ag->nvel[2] = 0;
    agent.m_moveRequested = false;
}

float NavigationWorld::RemainingDistance(const NavMeshAgent& agent) {
    const glm::vec3 from = agent.transform().position();
    if (InCrowd(agent) && agent.m_moveRequested) {
        dtCrowdAgent* ag = m_crowd->getEditableAgent(agent.m_crowdIndex);
        if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
            float corners[kMaxCorners * 3];
            unsigned char flags[kMaxCorners];
            dtPolyRef polys[kMaxCorners];
            const int count =
                ag->corridor.findCorners(corners, flags, polys, kMaxCorners, &m_mesh.query(), &m_mesh.filter());
            float length = 0;
            glm::vec3 at = Vec(ag->npos);
            for (int i = 0; i < count; ++i) {
                const glm::vec3 corner = Vec(&corners[i * 3]);
                length += glm::distance(at, corner);
                at = corner;
            }
            return length;
        }
    }
    // Halted, waiting for its path, or outside the crowd: measure a fresh path.
    const std::vector<glm::vec3> corners = m_mesh.FindPath(from, agent.m_destination);
    if (corners.empty()) return glm::distance(from, agent.m_destination);
    float length = glm::distance(from, corners.front());
    for (size_t i = 1; i < corners.size(); ++i) length += glm::distance(corners[i - 1], corners[i]);
    return length;
}

glm::vec3 NavigationWorld::Velocity(const NavMeshAgent& agent) const {
    if (!InCrowd(agent)) return glm::vec3(0);
    return Vec(m_crowd->getAgent(agent.m_crowdIndex)->vel);
}

void NavigationWorld::MoveAndAnimate() {
    if (!m_crowd) return;
    const float dt = Time::deltaTime();
    // Frozen time moves nothing; a crowd step of 0 would only churn its paths.
    if (dt <= 0) return;
    SyncAgents();
    m_crowd->update(dt, nullptr);
    ApplyAgents(dt);
}

// Field changes reach the crowd, and an agent whose transform was moved by other code starts
// again from there.
void NavigationWorld::SyncAgents() {
    // By index: joining never adds or removes agents, but a full crowd is made again.
    for (size_t i = 0; i < m_agents.size(); ++i) {
        NavMeshAgent* agent = m_agents[i];
        if (!InCrowd(*agent)) {
            Join(*agent);
            continue;
        }
        if (glm::distance(agent->transform().position(), agent->m_lastPosition) > kTeleportDistance) {
            Leave(*agent);
            Join(*agent);
            continue;
        }
        const dtCrowdAgentParams params = AgentParams(*agent);
        m_crowd->updateAgentParameters(agent->m_crowdIndex, &params);
    }
}

void NavigationWorld::ApplyAgents(float dt) {
    for (auto* agent : m_agents) {
        if (!InCrowd(*agent)) continue;
        if (agent->m_hasPath && !agent->m_isStopped) FinalApproach(*agent, dt);
        const dtCrowdAgent* ag = m_crowd->getAgent(agent->m_crowdIndex);
        const glm::vec3 position = Vec(ag->npos);
        agent->transform().SetPosition(position);
        agent->m_lastPosition = position;
        if (agent->updateRotation) Turn(*agent, Vec(ag->vel), dt);
        if (!agent->m_hasPath || agent->m_isStopped) continue;
        if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
            agent->ResetPath();
            continue;
        }
        if (Arrived(*agent)) agent->ResetPath();
    }
}

// The crowd slows an agent as it nears its goal and keeps it off the mesh's edge, so a goal
// at the edge of the floor would take seconds to reach: the last stretch is walked straight.
void NavigationWorld::FinalApproach(NavMeshAgent& agent, float dt) {
    dtCrowdAgent* ag = m_crowd->getEditableAgent(agent.m_crowdIndex);
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->ncorners != 1) return;
    if (!(ag->cornerFlags[0] & DT_STRAIGHTPATH_END)) return;
    const glm::vec3 at = Vec(ag->npos);
    const glm::vec3 goal = Vec(ag->cornerVerts);
    const glm::vec2 toGoal(goal.x - at.x, goal.z - at.z);
    const float distance = glm::length(toGoal);
    if (distance <= agent.arriveDistance() || distance > std::max(ag->params.radius, 0.5f)) return;
    // The crowd moved it at most half speed here; the other half closes in.
    const float step = std::min(distance - agent.arriveDistance() * 0.5f, ag->params.maxSpeed * 0.5f * dt);
    if (step <= 0) return;
    const glm::vec2 dir = toGoal / distance;
    const glm::vec3 wanted(at.x + dir.x * step, at.y, at.z + dir.y * step);
    ag->corridor.movePosition(&wanted.x, &m_mesh.query(), &m_mesh.filter());
    const float* moved = ag->corridor.getPos();
    ag->npos[0] = moved[0];
    ag->npos[1] = moved[1];
    ag->npos[2] = moved[2];
}

// Yaw towards the direction of travel, at most angularSpeed degrees per second.
void NavigationWorld::Turn(NavMeshAgent& agent, glm::vec3 velocity, float dt) {
    if (velocity.x * velocity.x + velocity.z * velocity.z < 1e-4f) return;
    Transform& transform = agent.transform();
    const glm::vec3 forward = transform.forward();
    const float current = std::atan2(forward.x, forward.z);
    const float wanted = std::atan2(velocity.x, velocity.z);
    const float step = glm::radians(std::max(agent.angularSpeed, 0.0f)) * dt;
    const float yaw = current + std::clamp(WrapAngle(wanted - current), -step, step);
    transform.SetRotation(glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
}

// At the end of a complete (or the reachable part of a) path, within the stopping distance.
bool NavigationWorld::Arrived(const NavMeshAgent& agent) const {
    const dtCrowdAgent* ag = m_crowd->getAgent(agent.m_crowdIndex);
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return false;
    if (ag->ncorners == 0) return true;
    if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) return false;
    float length = 0;
    glm::vec3 at = Vec(ag->npos);
    for (int i = 0; i < ag->ncorners; ++i) {
        const glm::vec3 corner = Vec(&ag->cornerVerts[i * 3]);
        length += glm::distance(glm::vec2(at.x, at.z), glm::vec2(corner.x, corner.z));
        at = corner;
    }
    return length <= agent.arriveDistance();
}

}  // namespace engine
