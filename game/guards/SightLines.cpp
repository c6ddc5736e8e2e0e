// SightLines: casts the guard's fan once a frame, as its detector does, and draws each ray to
// where it stops, projected onto the floor.
#include "game/guards/SightLines.h"

#include "engine/core/ConfigFault.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/view/MeshFilter.h"
#include "game/guards/Enemy1Sight.h"
#include "game/guards/Enemy2Sight.h"
#include "game/guards/SightFan.h"

TIPTOE_REGISTER(SightLines) { registry.Type<SightLines>("SightLines").Field("width", &SightLines::width); }

void SightLines::Start() {
    m_mesh = GetComponent<engine::MeshFilter>();
    engine::GameObject* guard = gameObject().parent();
    if (!guard) return;
    if (auto* sight = guard->GetComponent<Enemy1Sight>()) {
        m_detector = sight;
        m_height = &sight->Height;
        m_sightDist = &sight->SightDist;
    } else if (auto* sight2 = guard->GetComponent<Enemy2Sight>()) {
        m_detector = sight2;
        m_height = &sight2->Height;
        m_sightDist = &sight2->SightDist;
    }
}

// Cast every frame, as the detector casts, from the guard's pose of the frame: a door, a guard
// or the thief that steps into a ray shortens its line at once, while the cone waits for its
// guard to move.
void SightLines::Update() {
    engine::MeshFilter& mesh = engine::Require(m_mesh, "meshFilter");
    std::vector<glm::vec3> vertices;
    if (m_detector && m_detector->isActiveAndEnabled() && *m_sightDist > 0) {
        const engine::Transform& eye = engine::Require(gameObject().parent(), "guard").transform();
        const glm::vec3 origin = guards::SightFanOrigin(eye, *m_height);
        glm::vec3 directions[guards::kSightRays];
        guards::SightFanDirections(eye, directions);
        engine::FanRay rays[guards::kSightRays];
        for (int ray = 0; ray < guards::kSightRays; ++ray) rays[ray] = {directions[ray], *m_sightDist};
        engine::RaycastHit hits[guards::kSightRays];
        engine::Physics::RaycastFan(origin, rays, hits);
        const engine::Transform& floor = transform();
        const float floorY = floor.position().y;
        for (int ray = 0; ray < guards::kSightRays; ++ray) {
            const float reach = hits[ray].collider ? hits[ray].distance : *m_sightDist;
            glm::vec3 from = origin, to = origin + directions[ray] * reach;
            from.y = to.y = floorY;
            const glm::vec3 along = to - from;
            if (glm::dot(along, along) < 1e-8f) continue;
            const glm::vec3 side = glm::normalize(glm::cross(glm::vec3(0, 1, 0), along)) * (width / 2);
            for (glm::vec3 corner : {from - side, from + side, to + side, to - side})
                vertices.push_back(floor.InverseTransformPoint(corner));
        }
    }
    bool same = vertices.size() == m_shown.size();
    for (size_t i = 0; same && i < vertices.size(); ++i)
        same = glm::all(glm::lessThan(glm::abs(vertices[i] - m_shown[i]), glm::vec3(1e-4f)));
    if (same) return;
    m_shown = vertices;
    std::vector<int32_t> triangles;
    std::vector<glm::vec3> normals(vertices.size(), glm::vec3(0, 1, 0));
    for (int32_t q = 0; q + 3 < static_cast<int32_t>(vertices.size()); q += 4)
        triangles.insert(triangles.end(), {q, q + 1, q + 2, q, q + 2, q + 3});
    mesh.SetMesh(std::move(vertices), std::move(triangles), std::move(normals));
}
