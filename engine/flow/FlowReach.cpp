// Widened tap targets and reach rings of tapped blocks.
#include "engine/flow/FlowReach.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/flow/FlowRunner.h"
#include "engine/flow/Flowchart.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/ui/UiLayout.h"
#include "engine/view/Camera.h"
#include "engine/view/MeshFilter.h"
#include "engine/view/MeshRenderer.h"

namespace engine {
namespace {

constexpr int kRingSegments = 64;
constexpr float kRingLift = 0.03f;  // above the floor and its carpets
// Length of one bright or faint phase, so a full blink takes twice this.
constexpr float kFlashPeriod = 0.25f;

const glm::vec4 kWithinColour{0.45f, 1, 0.6f, 0.9f};
const glm::vec4 kNearColour{1, 1, 1, 0.35f};
const glm::vec4 kFlashColour{1, 1, 1, 0.95f};

// The eight corners of a collider's world shape (a sphere's or capsule's box round it).
void AddCorners(const ColliderShape& shape, std::vector<glm::vec3>& out) {
    glm::vec3 half = shape.halfExtents;
    if (shape.kind == ColliderShape::Kind::Sphere) half = glm::vec3(shape.radius);
    // The capsule stands along its own y axis, so its box reaches the half height plus the radius
    // of the round cap.
    if (shape.kind == ColliderShape::Kind::Capsule)
        half = {shape.radius, shape.halfHeight + shape.radius, shape.radius};
    // The three low bits of i choose the signs: i = 5 gives +x, -y, +z.
    for (int i = 0; i < 8; ++i) {
        glm::vec3 corner{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z};
        out.push_back(shape.center + shape.rotation * corner);
    }
}

// An inactive object ends the walk for everything below it. If nothing is added to out, a press
// has nothing solid to hit.
void AddSolidCorners(const GameObject& object, std::vector<glm::vec3>& out) {
    if (!object.activeInHierarchy()) return;
    for (auto* collider : object.GetComponents<Collider>()) {
        if (collider->isTrigger || !collider->isActiveAndEnabled() || !collider->inWorld()) continue;
        AddCorners(collider->worldShape(), out);
    }
    for (auto* child : object.children()) AddSolidCorners(*child, out);
}

// Each object that an active, enabled flowchart's tapped block names, with the block's range.
template <typename Visit>
void ForEachTapTarget(const std::vector<Flowchart*>& flowcharts, Visit visit) {
    // An object is visited once for each block that names it, so visitors must cope with repeats
    // and with differing ranges, 0 among them.
    for (auto* flowchart : flowcharts) {
        if (!flowchart->isActiveAndEnabled()) continue;
        for (const auto& block : flowchart->blocks()) {
            if (block.on.event != FlowEvent::Tapped) continue;
            GameObject* object = FindObjectById(flowchart->gameObject().scene(), block.on.objectId);
            if (object && object->activeInHierarchy()) visit(*object, block.on.range);
        }
    }
}

// Nothing solid between the camera and the point but the object itself.
bool InSight(const Camera& camera, const GameObject& object, glm::vec3 point) {
    RaycastHit hit;
    if (!Physics::Linecast(camera.transform().position(), point, hit)) return true;
    // A hit on a child's collider counts as the object itself, as its solid parts may sit on
    // children.
    return &hit.gameObject() == &object || hit.gameObject().IsDescendantOf(object);
}

// A flat band round the origin, radius r, in the xz plane.
void BuildBand(MeshFilter& filter, float r) {
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<int32_t> triangles;
    // For r = 2.5 the band runs from 2.43 to 2.57. The clamp keeps the inner edge from crossing
    // the centre when r is under half the width.
    const float inner = std::max(0.0f, r - kRingWidth / 2), outer = r + kRingWidth / 2;
    for (int i = 0; i < kRingSegments; ++i) {
        float angle = 2 * 3.14159265f * static_cast<float>(i) / kRingSegments;
        glm::vec3 dir{std::cos(angle), 0, std::sin(angle)};
        // Vertices go in pairs, inner at even and outer at odd positions. The triangles below and
        // the size check in Step rely on this order.
        vertices.push_back(dir * inner);
        vertices.push_back(dir * outer);
        normals.insert(normals.end(), 2, glm::vec3(0, 1, 0));
        // The remainder closes the circle: for i = 63, a and b are 126 and 127, while c and d wrap
        // round to 0 and 1.
        int a = 2 * i, b = a + 1, c = (2 * i + 2) % (2 * kRingSegments), d = c + 1;
        // Both triangles are wound to face up, in agreement with the normals.
        triangles.insert(triangles.end(), {a, c, b, b, c, d});
    }
    filter.SetMesh(std::move(vertices), std::move(triangles), std::move(normals));
}

// The widest round collider of the body: what of her can touch a ring.
float BodyRadius(const GameObject& body) {
    // Stays 0 for a body without a round collider of its own, and then its centre alone is
    // measured. Colliders on children are not looked at.
    float radius = 0;
    for (auto* collider : body.GetComponents<Collider>()) {
        if (collider->isTrigger || !collider->isActiveAndEnabled() || !collider->inWorld()) continue;
        const ColliderShape& shape = collider->worldShape();
        if (shape.kind == ColliderShape::Kind::Sphere || shape.kind == ColliderShape::Kind::Capsule)
            radius = std::max(radius, shape.radius);
    }
    return radius;
}

// How far the body's edge stands from the object's centre.
float ReachDistance(const GameObject& object, const GameObject& player) {
    // Measured in three dimensions, so a difference in height counts too. A player 2.8 away with a
    // radius of 0.35 is at 2.45, inside a range of 2.5. The result is negative when the body
    // covers the centre.
    return glm::distance(player.transform().position(), object.transform().position()) - BodyRadius(player);
}

}  // namespace

bool InReach(const GameObject& object, const GameObject& player, float range) {
    // A range of 0 is taken literally here, not as "any distance"; a caller that means the latter
    // has to test for it first.
    return ReachDistance(object, player) <= range;
}

bool ScreenRect(const GameObject& object, const Camera& camera, glm::vec2& min, glm::vec2& max) {
    std::vector<glm::vec3> corners;
    AddSolidCorners(object, corners);
    min = glm::vec2(std::numeric_limits<float>::max());
    // Starts inside out, so the first corner sets both ends. When the result is false, min and max
    // hold no usable rectangle.
    max = -min;
    bool any = false;
    for (glm::vec3 corner : corners) {
        glm::vec3 screen = camera.WorldToScreenPoint(corner);
        // A corner behind the camera would project to a misleading place, so an object partly
        // behind it is measured by its remaining corners.
        if (screen.z <= 0) continue;
        min = glm::min(min, glm::vec2(screen));
        max = glm::max(max, glm::vec2(screen));
        any = true;
    }
    return any;
}

GameObject* WidenedTapTarget(const std::vector<Flowchart*>& flowcharts, const Camera& camera, glm::vec2 point) {
    // Converts reference pixels to window pixels: at a UI scale of 1.5 the least size is 132.
    const glm::vec2 least = kMinTapTarget * UiScale(Input::screenSize());
    GameObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    ForEachTapTarget(flowcharts, [&](GameObject& object, float) {
        glm::vec2 min, max;
        if (!ScreenRect(object, camera, min, max)) return;
        const glm::vec2 centre = (min + max) / 2.0f;
        // Each axis is widened on its own: with a least size of 88, a 40 by 200 rectangle becomes
        // 88 by 200.
        const glm::vec2 half = glm::max(max - min, least) / 2.0f;
        const glm::vec2 offset = glm::abs(point - centre);
        if (offset.x > half.x || offset.y > half.y) return;
        const float distance = glm::length(point - centre);
        // On a tie the earlier object stays. This cheap test comes before the linecast, and best
        // changes only after the sight check, so a hidden object never displaces a visible one.
        if (distance >= bestDistance) return;
        // The centre of what the ray would hit: the solid corners' middle in the world.
        std::vector<glm::vec3> corners;
        AddSolidCorners(object, corners);
        glm::vec3 middle(0);
        // There is at least one corner here, because ScreenRect has just found one in front of the
        // camera.
        for (glm::vec3 c : corners) middle += c / static_cast<float>(corners.size());
        if (!InSight(camera, object, middle)) return;
        best = &object;
        bestDistance = distance;
    });
    return best;
}

void FlowReachRings::Step(Scene& scene, const std::vector<Flowchart*>& flowcharts, const GameObject* player,
                          const GameObject* tapped) {
    // The first pass marks the rings still wanted and settles their ranges; the second hides the
    // unmarked ones and draws the rest.
    for (auto& ring : m_rings) ring.seen = false;
    ForEachTapTarget(flowcharts, [&](GameObject& object, float range) {
        if (range <= 0) return;
        // Nothing a press could hit (a device not yet in play): no ring either.
        std::vector<glm::vec3> corners;
        AddSolidCorners(object, corners);
        if (corners.empty()) return;
        // Used at once and not kept, since adding another ring may move the whole list.
        Ring& ring = RingFor(scene, object, range);
        // The first block seen in a step sets the range even if it is smaller than last frame's;
        // after that only a wider one replaces it. Blocks with 2 and 3 give a ring at 3.
        if (ring.seen && ring.range >= range) return;
        ring.seen = true;
        ring.range = range;
    });
    for (auto& ring : m_rings) {
        // Both objects are looked up by id every step instead of being held by pointer, as either
        // may have left the scene since.
        GameObject* object = FindObjectById(scene, ring.objectId);
        GameObject* band = FindObjectById(scene, ring.ringId);
        if (!band) continue;
        if (!ring.seen || !object) {
            ring.look = Look::Hidden;
            // Keeps an old blink from resuming when the ring is wanted again.
            ring.flash = 0;
            band->SetActive(false);
            continue;
        }
        const glm::vec3 centre = object->transform().position();
        // Without a player the distance is as large as can be, so the ring shows only while it
        // flashes.
        const float distance = player ? ReachDistance(*object, *player) : std::numeric_limits<float>::max();
        const bool pressed = tapped && (tapped == object || tapped->IsDescendantOf(*object));
        // Another press from out of range starts the full time again. Unscaled time lets the blink
        // run out even while the game's time scale is 0.
        if (pressed && distance > ring.range) ring.flash = kRingFlashSeconds;
        else ring.flash = std::max(0.0f, ring.flash - Time::unscaledDeltaTime());

        // The order matters: stepping into reach ends the blinking look at once, and a flash shows
        // even from beyond twice the range. For a range of 2.5, the faint ring appears up to 5.
        if (distance <= ring.range) ring.look = Look::Within;
        else if (ring.flash > 0) ring.look = Look::Flash;
        else if (distance <= 2 * ring.range) ring.look = Look::Near;
        else ring.look = Look::Hidden;

        band->SetActive(ring.look != Look::Hidden);
        if (ring.look == Look::Hidden) continue;
        // Set every frame so the ring follows a moving object.
        band->transform().SetPosition(centre + glm::vec3(0, kRingLift, 0));
        auto* renderer = band->GetComponent<MeshRenderer>();
        auto* filter = band->GetComponent<MeshFilter>();
        // Vertex 1 is the outer one at angle 0, so its x is the outer radius, 2.57 for a range of
        // 2.5. The mesh is rebuilt only when that no longer fits the range.
        if (filter->vertices.empty() || std::abs(filter->vertices[1].x - (ring.range + kRingWidth / 2)) > 1e-4f) {
            BuildBand(*filter, ring.range);
        }
        if (ring.look == Look::Within) renderer->color = kWithinColour;
        else if (ring.look == Look::Near) renderer->color = kNearColour;
        else {
            // With 1.4 seconds left the remainder by 0.5 is 0.4, so the ring is bright; with 1.2
            // left it is 0.2, so it is faint.
            const bool on = std::fmod(ring.flash, 2 * kFlashPeriod) > kFlashPeriod;
            renderer->color = on ? kFlashColour : kNearColour;
        }
    }
}

// Gives the look settled by the last Step; it works nothing out anew.
FlowReachRings::Look FlowReachRings::LookOf(const GameObject& object) const {
    for (const auto& ring : m_rings) {
        if (ring.objectId == object.id()) return ring.look;
    }
    return Look::Hidden;
}

FlowReachRings::Ring& FlowReachRings::RingFor(Scene& scene, const GameObject& object, float range) {
    for (auto& ring : m_rings) {
        // An existing ring comes back with its old range, which Step then updates.
        if (ring.objectId == object.id()) return ring;
    }
    // Made without a parent, so the object's rotation and scale do not distort the band.
    GameObject& band = scene.CreateObject("ReachRing " + object.name);
    band.AddComponent<MeshFilter>();
    auto& renderer = band.AddComponent<MeshRenderer>();
    renderer.shape = "mesh";
    renderer.emissive = 1;
    renderer.color = kNearColour;
    BuildBand(*band.GetComponent<MeshFilter>(), range);
    // Stays hidden until Step has chosen a look and a position for it.
    band.SetActive(false);
    Ring ring;
    ring.objectId = object.id();
    ring.ringId = band.id();
    ring.range = range;
    m_rings.push_back(ring);
    return m_rings.back();
}

}  // namespace engine
