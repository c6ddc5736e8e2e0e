// DeviceCue: the guards' side of a device's reach ring.
#include "game/guards/DeviceCue.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/flow/FlowRunner.h"
#include "engine/flow/FlowSystem.h"
#include "engine/flow/Flowchart.h"
#include "engine/view/MeshFilter.h"
#include "engine/view/MeshRenderer.h"
#include "game/guards/DistractableGuard.h"

// Shows which guard a device would call, with a mark over the guard and a line on the floor. Start
// works out the devices this guard answers and creates both objects, hidden. Update then asks the
// flow system whether the ring of one of those devices is bright and passes that device, or null,
// to Show, which switches, places and colours the two objects. They are kept by id and looked up
// again on each use, so one that has gone is skipped.
TIPTOE_REGISTER(DeviceCue) {
    registry.Type<DeviceCue>("DeviceCue").Field("color", &DeviceCue::color).Field("shown", &DeviceCue::m_shown);
}

namespace {

constexpr float kHalfWidth = 0.32f;
constexpr float kDepth = 0.6f;
constexpr float kBobMetres = 0.08f;
constexpr double kTurnsPerSecond = 0.5;
constexpr float kLineWidth = 0.12f;
constexpr float kLineLift = 0.035f;  // above the carpets, under the reach ring
constexpr float kLineAlpha = 0.45f;

// An upside-down pyramid, its tip at the origin: it points down at the guard.
void BuildMark(engine::MeshFilter& filter) {
    const float s = kHalfWidth, h = kDepth;
    const glm::vec3 a{-s, h, -s}, b{s, h, -s}, c{s, h, s}, d{-s, h, s}, tip{0, 0, 0};
    // Two triangles close the top and four form the sides. Corners are ordered so that the cross
    // product of a face's edges points outwards; swapping two corners would turn that face's
    // normal inwards.
    const glm::vec3 faces[][3] = {{a, d, c}, {a, c, b}, {a, b, tip}, {b, c, tip}, {c, d, tip}, {d, a, tip}};
    std::vector<glm::vec3> vertices;
    std::vector<int32_t> triangles;
    for (const auto& face : faces) {
        for (const glm::vec3& corner : face) {
            // The index is taken before the push, so it names the corner about to be added.
            // Corners are not shared: 6 faces give 18 vertices. With no normals passed, each face
            // takes its own and the edges stay sharp.
            triangles.push_back(static_cast<int32_t>(vertices.size()));
            vertices.push_back(corner);
        }
    }
    filter.SetMesh(std::move(vertices), std::move(triangles));
}

// A flat band one unit long along z, centred on the origin: placed, turned and stretched
// between the device and the guard.
void BuildLine(engine::MeshFilter& filter) {
    const float w = kLineWidth / 2;
    // The length of exactly 1 along z matters: Show uses the distance in metres directly as the z
    // scale.
    filter.SetMesh({{-w, 0, -0.5f}, {w, 0, -0.5f}, {w, 0, 0.5f}, {-w, 0, 0.5f}}, {0, 2, 1, 0, 3, 2});
}

engine::GameObject& MakeCueObject(engine::Scene& scene, std::string name, glm::vec4 color) {
    auto& object = scene.CreateObject(std::move(name));
    object.AddComponent<engine::MeshFilter>();
    auto& renderer = object.AddComponent<engine::MeshRenderer>();
    renderer.shape = "mesh";
    renderer.emissive = 1;
    renderer.color = color;
    // Starts hidden; Show activates it once a device is within reach.
    object.SetActive(false);
    return object;
}

glm::vec2 Ground(glm::vec3 p) { return {p.x, p.z}; }

}  // namespace

void DeviceCue::Start() {
    // Runs once, so a place or device moved later does not change which devices this guard
    // answers.
    if (const auto* guard = GetComponent<DistractableGuard>()) FindDevices(*guard);
    auto& mark = MakeCueObject(gameObject().scene(), "DeviceCue " + gameObject().name, color);
    BuildMark(*mark.GetComponent<engine::MeshFilter>());
    m_markId = mark.id();
    auto& line = MakeCueObject(gameObject().scene(), "DeviceCueLine " + gameObject().name,
                               glm::vec4(glm::vec3(color), kLineAlpha));
    BuildLine(*line.GetComponent<engine::MeshFilter>());
    m_lineId = line.id();
}

// The rings are laid out after Update, so the cue follows the ring of the frame before. A
// guard no device calls, or one not marked and still out of reach, costs nothing more.
void DeviceCue::Update() {
    const engine::GameObject* device = m_devices.empty() ? nullptr : DeviceWithinReach();
    // m_shown still holds the last frame's state, so the first frame out of reach passes through
    // to Show(nullptr) and hides the cue; later frames stop here.
    if (!device && !m_shown) return;
    Show(device);
}

void DeviceCue::OnDisable() { Show(nullptr); }

// Each place the guard is sent to belongs to the nearest device whose reach holds it.
void DeviceCue::FindDevices(const DistractableGuard& guard) {
    struct Device {
        const engine::GameObject* object;
        float range;
    };
    std::vector<Device> devices;
    for (auto* flowchart : gameObject().scene().FindComponents<engine::Flowchart>(true)) {
        for (const auto& block : flowchart->blocks()) {
            // A range of 0 or less means the block has no reach, so its object cannot claim a
            // place.
            if (block.on.event != engine::FlowEvent::Tapped || block.on.range <= 0) continue;
            if (auto* object = engine::FindObjectById(gameObject().scene(), block.on.objectId))
                devices.push_back({object, block.on.range});
        }
    }
    for (const engine::Transform* place : {guard.Distraction1, guard.Distraction2, guard.Distraction3}) {
        if (!place) continue;
        const engine::GameObject* nearest = nullptr;
        float nearestDistance = std::numeric_limits<float>::max();
        for (const Device& device : devices) {
            const float distance =
                glm::distance(Ground(place->position()), Ground(device.object->transform().position()));
            // Reach is tested along with distance: a device 4 m away with range 3 is skipped, and
            // one 6 m away with range 10 gets the place. At equal distances the one found first
            // stays.
            if (distance > device.range || distance >= nearestDistance) continue;
            nearest = device.object;
            nearestDistance = distance;
        }
        if (!nearest) continue;
        // Two places may belong to the same device; its id is stored once.
        if (std::find(m_devices.begin(), m_devices.end(), nearest->id()) == m_devices.end())
            m_devices.push_back(nearest->id());
    }
}

const engine::GameObject* DeviceCue::DeviceWithinReach() const {
    const auto* flow = engine::FlowSystem::Current();
    if (!flow) return nullptr;
    // If several rings are bright, the first in the list wins, which follows the order
    // Distraction1 to 3.
    for (uint64_t id : m_devices) {
        const auto* device = engine::FindObjectById(gameObject().scene(), id);
        if (device && flow->reachRings().LookOf(*device) == engine::FlowReachRings::Look::Within) return device;
    }
    return nullptr;
}

// The mark bobs and turns on unscaled time, so it still catches the eye while the game stands still.
void DeviceCue::Show(const engine::GameObject* device) {
    m_shown = device != nullptr;
    auto* mark = engine::FindObjectById(gameObject().scene(), m_markId);
    auto* line = engine::FindObjectById(gameObject().scene(), m_lineId);
    if (mark) mark->SetActive(m_shown);
    if (line) line->SetActive(m_shown);
    // Hiding ends here; the code below needs a device to measure from.
    if (!device) return;
    const glm::vec3 feet = transform().position();
    if (mark) {
        const double t = engine::Time::unscaledTime();
        // The sine swings the tip 0.08 either side of kHeight, between 2.17 and 2.33 above the
        // feet.
        const float bob = kBobMetres * static_cast<float>(std::sin(t * 4.0));
        mark->transform().SetPosition(feet + glm::vec3(0, kHeight + bob, 0));
        // Reduced to a part of one turn in double before the cast, so the angle stays fine-grained
        // after a long run. At t = 3.25 the product is 1.625, the remainder 0.625 and the yaw 225
        // degrees.
        const float yaw = static_cast<float>(std::fmod(t * kTurnsPerSecond, 1.0) * 360.0);
        mark->transform().SetRotation(glm::quat(glm::radians(glm::vec3(0, yaw, 0))));
        if (auto* renderer = mark->GetComponent<engine::MeshRenderer>()) renderer->color = color;
    }
    if (line) {
        const glm::vec3 from = device->transform().position();
        const glm::vec2 along = Ground(feet) - Ground(from);
        const float length = glm::length(along);
        const glm::vec2 middle = (Ground(feet) + Ground(from)) / 2.0f;
        // Uses the lower of the two heights, so a device mounted on a wall or table still gets its
        // line at floor level.
        line->transform().SetPosition({middle.x, std::min(from.y, feet.y) + kLineLift, middle.y});
        // The band lies along z, so x goes first in atan2 to give the yaw from z. A guard 3 m
        // along x and 4 m along z from the device gives about 0.64 radians and a length of 5.
        line->transform().SetRotation(glm::quat(glm::vec3(0, std::atan2(along.x, along.y), 0)));
        // The lower bound keeps the scale above zero when guard and device stand on the same spot.
        line->transform().SetLocalScale({1, 1, std::max(length, 0.01f)});
        if (auto* renderer = line->GetComponent<engine::MeshRenderer>())
            renderer->color = glm::vec4(glm::vec3(color), kLineAlpha);
    }
}
