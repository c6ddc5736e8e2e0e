// The 3D renderer: draws a scene from a camera into the bound framebuffer. Opaque meshes
// first, lit by one shadow-casting directional light, up to kMaxPointLights point and spot
// lights and a soft sky/ground ambient, fading into fog; then translucent meshes, far to near,
// both sides, without depth writes; then the debug lines when asked. Needs a current GL context.
// What it draws, the lights and the scene's look come from the ViewWorld (engine/view).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Json.h"
#include "engine/core/Scene.h"
#include "engine/render/Gl.h"
#include "engine/render/MeshBatch.h"
#include "engine/render/ShadowFit.h"
#include "engine/render/Shapes.h"

namespace engine {

class Camera;
class Light;
class MeshRenderer;
class ViewWorld;
struct SceneLighting;
struct SceneLook;

struct LineVertex {
    glm::vec3 position;
    glm::vec4 colour;
};

class Renderer {
public:
    static constexpr int kMaxPointLights = 16;
    static constexpr int kShadowMapSize = 1024;

    Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    // Clears and draws; with no camera, only the background. Remembers the view for DrawLines.
    void DrawScene(const Scene& scene, ViewWorld& view, const Camera* camera, int width, int height);
    // Pairs of vertices, over everything, in the last scene's view.
    void DrawLines(const std::vector<LineVertex>& lines);

    // Objects drawn in the last frame (tests, the debug view).
    int drawnObjects() const { return m_drawnObjects; }

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei count = 0;
        size_t capacity = 0;  // vertices the buffer holds
        bool indexed = false;
        bool viewShaded = false;  // shaded from its texture coordinates (MeshFilter.h)
        glm::vec3 lo{0}, hi{0};   // bounds of the vertices
        MeshData source;          // shapes keep their vertices for the still batch
    };
    struct DynamicMesh {
        GpuMesh gpu;
        uint64_t version = 0;
        uint64_t usedFrame = 0;
    };
    struct Item {
        const GpuMesh* mesh;
        const GpuMesh* shadowMesh;  // the same shape uncut: depth needs no lighting points
        glm::mat4 model;
        glm::vec4 colour;
        float emissive;
        bool twoSided;
        bool viewShaded;
        bool still;         // has not moved for a while: casts into the shadow map's still layer
        float distance;     // from the camera, for sorting the translucent ones
        glm::vec3 lo, hi;   // bounds in the world
        int batch = -1;     // kStillBatch, kMovingBatch, or -1: drawn alone
        int piece = -1;     // in that batch
        bool shown = true;  // may show in the camera's view: a software rasteriser pays for the rest too
    };
    static constexpr int kStillBatch = 0, kMovingBatch = 1;
    // Where a lit program takes what each mesh drawn alone passes.
    struct LitUniforms {
        GLint model = -1, normalMatrix = -1, colour = -1, emissive = -1, twoSided = -1;
    };
    struct Lighting;
    // Texels of the shadow map, x0 y0 inclusive, x1 y1 exclusive; empty when x1 <= x0.
    struct TexelRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };
    struct Motion {
        uint64_t version = 0;
        glm::vec3 size{0};
        uint64_t since = 0;  // frame it last moved
        uint64_t seenFrame = 0;
    };

    GpuMesh Upload(const MeshData& data);
    void UploadDynamic(DynamicMesh& mesh, const std::vector<FlatVertex>& vertices);
    static void Free(GpuMesh& mesh);
    // Boxes and planes come cut into cells to suit their size in the world.
    const GpuMesh* ShapeMesh(const std::string& shape, glm::vec3 worldSize);
    const GpuMesh* FilterMesh(const MeshRenderer& renderer);

    void CollectItems(const Scene& scene, const std::vector<MeshRenderer*>& renderers, const SceneLook& look,
                      glm::vec3 eye);
    void AddRenderer(const MeshRenderer& renderer, const SceneLook& look, glm::vec3 eye);
    void AddFigure(const MeshRenderer& renderer, glm::vec4 colour, float emissive, glm::vec3 eye);
    void Push(const GpuMesh* mesh, const GpuMesh* shadowMesh, const glm::mat4& model, glm::vec4 colour, float emissive,
              bool twoSided, glm::vec3 eye);
    Lighting GatherLights(const Scene& scene, const std::vector<Light*>& lights, const SceneLighting& settings) const;
    bool HeldStill(const MeshRenderer& renderer);
    void DrawShadows(const ShadowView& shadow);
    void DrawCasters(const ShadowView& shadow, const std::vector<const Item*>& casters, TexelRect within,
                     MeshBatch& batch);
    TexelRect CoveredTexels(const ShadowView& shadow, const std::vector<const Item*>& casters) const;
    static void DrawMesh(const GpuMesh& mesh);
    void BatchItems();
    void DrawItems(const std::vector<Item>& items);
    void DrawMovingBatch();
    void DrawBatch(const MeshBatch& batch, int first, int last);
    void SetCulling(bool on);
    void DropUnusedDynamicMeshes();

    GLuint m_litProgram = 0, m_viewProgram = 0, m_batchProgram = 0, m_depthProgram = 0, m_lineProgram = 0;
    LitUniforms m_litUniforms, m_viewUniforms;
    // Opaque still meshes, opaque moving ones (figures), and the shadow map's two layers.
    std::unique_ptr<MeshBatch> m_stillBatch, m_movingBatch, m_stillShadows, m_movingShadows;
    int m_movingOneSided = 0;  // the moving batch's one-sided pieces come first
    int m_culling = -1;        // GL_CULL_FACE as last set: 0, 1, or -1 unknown
    GLuint m_shadowFbo = 0, m_shadowMap = 0;
    GLuint m_stillFbo = 0, m_stillDepth = 0;
    uint64_t m_stillKey = 0;
    bool m_stillValid = false;
    TexelRect m_movingTexels;  // what the moving casters covered in the map last frame
    bool m_pushStill = false;
    std::vector<const Item*> m_stillCasters, m_movingCasters;
    std::unordered_map<uint64_t, Motion> m_motion;  // by object id
    GLuint m_lineVao = 0, m_lineVbo = 0;
    size_t m_lineCapacity = 0;
    std::unordered_map<std::string, GpuMesh> m_shapes;
    GpuMesh m_shadowSphere;                                // coarser: what a sphere casts
    std::map<std::tuple<int, int, int>, GpuMesh> m_grids;  // boxes and planes by their cells
    std::unordered_map<uint64_t, DynamicMesh> m_dynamic;   // by object id
    std::vector<FlatVertex> m_flatScratch;
    std::vector<Item> m_opaque, m_translucent;
    glm::vec3 m_boundsMin{0}, m_boundsMax{0};
    glm::mat4 m_viewProj{1};
    glm::vec3 m_sortEye{1e30f};  // where the opaque order is taken from
    float m_lightingCell = 2;    // metres, this frame
    float m_ground = 0;          // the top of the lowest opaque surface, this frame
    uint64_t m_frame = 0;
    int m_drawnObjects = 0;
};

}  // namespace engine
