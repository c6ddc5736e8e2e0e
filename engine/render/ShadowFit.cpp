// Fitting the shadow map to the view: two convex solids (the frustum, the scene's bounds)
// clipped against each other, seen along the light.
#include "engine/render/ShadowFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/view/Camera.h"

namespace engine {

namespace {

// The sides grow in these steps, so a camera that tilts a little keeps the same texel size.
constexpr float kSideStep = 2.0f;
// Room round the view for the shadows of things just outside it, and depth slack.
constexpr float kMargin = 0.5f;
// The centre moves in whole texels, and no less than this: the still casters' layer is drawn
// again only once the view has stepped (Renderer).
constexpr float kCentreStep = 1.0f;

using Polygon = std::vector<glm::vec3>;

struct Plane {
    glm::vec3 normal{0};  // into the solid
    float offset = 0;
    float Distance(glm::vec3 p) const { return glm::dot(normal, p) + offset; }
};

// Eight corners: four round one end, the same four round the other (a box or a frustum).
using Corners = std::array<glm::vec3, 8>;
constexpr int kFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};

struct Solid {
    std::vector<Polygon> faces;
    std::vector<Plane> planes;
};

Solid MakeSolid(const Corners& c) {
    glm::vec3 centre(0);
    for (glm::vec3 p : c) centre += p / 8.0f;
    Solid solid;
    for (const auto& face : kFaces) {
        Polygon polygon{c[face[0]], c[face[1]], c[face[2]], c[face[3]]};
        solid.faces.push_back(polygon);
        // A frustum's near face can be tiny: take the face's widest cross product.
        glm::vec3 n = glm::cross(polygon[1] - polygon[0], polygon[2] - polygon[0]) +
                      glm::cross(polygon[2] - polygon[0], polygon[3] - polygon[0]);
        float length = glm::length(n);
        if (length < 1e-9f) continue;
        n /= length;
        glm::vec3 faceCentre = (polygon[0] + polygon[1] + polygon[2] + polygon[3]) / 4.0f;
        if (glm::dot(n, centre - faceCentre) < 0) n = -n;
        solid.planes.push_back({n, -glm::dot(n, faceCentre)});
    }
    return solid;
}

Polygon Clip(const Polygon& in, const Plane& plane) {
    Polygon out;
    for (size_t i = 0; i < in.size(); ++i) {
        glm::vec3 a = in[i], b = in[(i + 1) % in.size()];
        float da = plane.Distance(a), db = plane.Distance(b);
        if (da >= 0) out.push_back(a);
        if ((da >= 0) != (db >= 0)) out.push_back(a + (b - a) * (da / (da - db)));
    }
    return out;
}

// Every corner of the solid where a and b overlap lies on a face of one clipped by the other.
void AddOverlap(const Solid& a, const Solid& b, std::vector<glm::vec3>& points) {
    for (const Polygon& face : a.faces) {
        Polygon clipped = face;
        for (const Plane& plane : b.planes) {
            clipped = Clip(clipped, plane);
            if (clipped.empty()) break;
        }
        points.insert(points.end(), clipped.begin(), clipped.end());
    }
}

Corners FrustumCorners(const glm::mat4& viewProj, float reach) {
    glm::mat4 inverse = glm::inverse(viewProj);
    auto unproject = [&](float x, float y, float z) {
        glm::vec4 p = inverse * glm::vec4(x, y, z, 1);
        return glm::vec3(p) / p.w;
    };
    const float xs[4] = {-1, 1, 1, -1}, ys[4] = {-1, -1, 1, 1};
    Corners c;
    for (int i = 0; i < 4; ++i) {
        c[i] = unproject(xs[i], ys[i], -1);
        glm::vec3 far = unproject(xs[i], ys[i], 1);
        glm::vec3 along = far - c[i];
        float length = glm::length(along);
        c[i + 4] = length > reach ? c[i] + along * (reach / length) : far;
    }
    return c;
}

Corners BoxCorners(glm::vec3 lo, glm::vec3 hi) {
    return {glm::vec3{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
            glm::vec3{lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
}

}  // namespace

ShadowView FitShadowView(const glm::mat4& cameraViewProj, glm::vec3 boundsMin, glm::vec3 boundsMax,
                         glm::vec3 towardsSun, float reach, int mapSize) {
    ShadowView result;
    if (boundsMin.x > boundsMax.x || mapSize <= 0) return result;
    glm::vec3 sun = glm::normalize(towardsSun);
    // Looking from the origin, the light's space only turns: texel snapping works in world units.
    glm::vec3 up = std::abs(sun.y) > 0.95f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 view = ViewFrom(glm::vec3(0), -sun, up);

    Corners box = BoxCorners(boundsMin, boundsMax);
    Solid bounds = MakeSolid(box), frustum = MakeSolid(FrustumCorners(cameraViewProj, reach));
    std::vector<glm::vec3> visible;
    AddOverlap(bounds, frustum, visible);
    AddOverlap(frustum, bounds, visible);
    if (visible.empty()) return result;

    glm::vec2 lo(1e30f), hi(-1e30f);
    for (glm::vec3 p : visible) {
        glm::vec2 q{view * glm::vec4(p, 1)};
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    float nearest = 1e30f, farthest = -1e30f;
    for (glm::vec3 p : box) {
        float depth = -(view * glm::vec4(p, 1)).z;
        nearest = std::min(nearest, depth);
        farthest = std::max(farthest, depth);
    }

    // Room for the centre to lag its step behind the view.
    glm::vec2 extent = hi - lo + glm::vec2(2 * kMargin + kCentreStep);
    float side = std::ceil(std::max(extent.x, extent.y) / kSideStep) * kSideStep;
    float texel = side / static_cast<float>(mapSize);
    float step = std::max(std::floor(kCentreStep / texel), 1.0f) * texel;
    glm::vec2 centre = glm::round((lo + hi) / 2.0f / step) * step;
    glm::mat4 projection = glm::ortho(centre.x - side / 2, centre.x + side / 2, centre.y - side / 2,
                                      centre.y + side / 2, nearest - kMargin, farthest + kMargin);
    result.viewProj = projection * view;
    result.side = side;
    result.empty = false;
    return result;
}

}  // namespace engine
