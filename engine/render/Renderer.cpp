// The scene pass: collecting what to draw, the shadow map, lit opaque and translucent meshes.
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Transform.h"
#include "engine/render/SceneShaders.h"
#include "engine/render/ShadowFit.h"
#include "engine/view/Camera.h"
#include "engine/view/Light.h"
#include "engine/view/MeshFilter.h"
#include "engine/view/MeshRenderer.h"
#include "engine/view/ViewWorld.h"

namespace engine {

namespace {

// Lit shapes are cut into cells (see SceneShaders.h) of at most half the shortest lamp's reach,
// within these sizes, and up to so many a side.
constexpr float kLargestCell = 2.0f;
constexpr float kSmallestCell = 0.5f;
constexpr int kMaxCells = 32;
// The shadow map covers the view up to this far from the camera.
constexpr float kShadowReach = 80.0f;
// How far above the lowest surface the ground's own layers (floors, carpets, pads) reach.
constexpr float kGroundLayer = 0.3f;
// A caster that has not moved for so many frames joins the shadow map's still layer.
constexpr uint64_t kStillFrames = 30;
// The opaque order is made again once the camera has moved this far, metres.
constexpr float kSortStep = 1.0f;

// Whether a box in the world may show in the view: not when all its corners lie beyond one of
// the view's planes.
bool MayShow(const glm::mat4& viewProj, glm::vec3 lo, glm::vec3 hi) {
    // The corners stay in clip space, undivided by w, so the test also holds for corners behind
    // the camera, where w is negative and a division would flip their signs.
    glm::vec4 corners[8];
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i pick the corner: i = 5 gives hi.x, lo.y, hi.z.
        corners[i] = viewProj * glm::vec4(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 1);
    }
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-1.0f, 1.0f}) {
            bool beyond = true;
            // With side 1 this asks for c > w, with side -1 for c < -w. Corners beyond different
            // planes do not add up, so a large box near a corner of the view may be kept though
            // nothing of it shows; the error falls on the side of drawing.
            for (const glm::vec4& c : corners) beyond = beyond && side * c[axis] > c.w;
            if (beyond) return false;
        }
    }
    return true;
}

// FNV-1a over raw bytes: what the still layer was drawn from.
void Mix(uint64_t& hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The hash passes from call to call, so the order of Mix calls counts. The product wraps at 64
    // bits, as the hash expects.
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
}

// The length of each column is what one unit along that local axis measures in the world. Rotation
// drops out and so does the sign of a mirrored axis.
glm::vec3 AxisLengths(const glm::mat4& m) {
    return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
}

template <class Vertex>
void Bounds(const std::vector<Vertex>& vertices, glm::vec3& lo, glm::vec3& hi) {
    // Starting from a real vertex keeps the origin out of the bounds of a mesh that lies away from
    // it. An empty list gives a zero box at the origin.
    lo = hi = vertices.empty() ? glm::vec3(0) : vertices[0].position;
    for (const Vertex& v : vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
}

// A name the program does not use gives -1, which the glUniform calls ignore, so one list of
// uniforms can serve several programs.
GLint Uniform(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

// Writes to the program in use, so glUseProgram(program) has to come first; the same holds for
// SetVec3.
void SetMatrix(GLuint program, const char* name, const glm::mat4& m) {
    glUniformMatrix4fv(Uniform(program, name), 1, GL_FALSE, glm::value_ptr(m));
}

void SetVec3(GLuint program, const char* name, glm::vec3 v) {
    glUniform3fv(Uniform(program, name), 1, glm::value_ptr(v));
}

// A striding figure bobs and swings its arms, a working one hammers, a resting one breathes.
struct FigurePose {
    float lift = 0;      // of the whole figure, in parts of its height
    float breathe = 1;   // body width factor
    float armSwing = 0;  // degrees, left arm forward; the right one opposite
    float armReach = 0;  // degrees, both arms forward
};

FigurePose PoseFor(const Animator* animator) {
    FigurePose pose;
    float t = animator ? animator->stateTime() : 0;
    switch (animator ? animator->pose() : Pose::Rest) {
    case Pose::Stride:
        // The absolute value makes the body rise twice for each full swing of the arms, once a
        // step, by at most 4% of its height.
        pose.lift = std::abs(std::sin(t * 9.0f)) * 0.04f;
        pose.armSwing = std::sin(t * 9.0f) * 30.0f;
        break;
    case Pose::Work:
        // The arms move between 45 and 95 degrees. The lift below uses the same sine cut off at 0,
        // so the body rises only in the half of the beat when the arms are above 70.
        pose.armReach = 70.0f + std::sin(t * 12.0f) * 25.0f;
        pose.lift = std::max(std::sin(t * 12.0f), 0.0f) * 0.01f;
        break;
    case Pose::Rest: pose.breathe = 1 + std::sin(t * 2.5f) * 0.02f; break;
    }
    return pose;
}

bool IsCharacter(const GameObject& object) { return object.GetComponent<Animator>() != nullptr; }

// The character a capsule draws: its own object, or the parent it is the body of (prefabs
// keep the body on a child so it stands on the floor while the agent sits at the feet).
const GameObject* FigureOwner(const MeshRenderer& renderer) {
    // Looks one parent up and no further: a capsule two levels below the Animator is not found.
    const GameObject& object = renderer.gameObject();
    if (IsCharacter(object)) return &object;
    const GameObject* parent = object.parent();
    return parent && IsCharacter(*parent) ? parent : nullptr;
}

bool IsFigure(const MeshRenderer& renderer) {
    // The renderer's own flag makes a figure even with no Animator near it; FigureOwner is then
    // null and PoseFor gives the resting pose.
    return renderer.shape == "capsule" && (renderer.figure || FigureOwner(renderer) != nullptr);
}

}  // namespace

// The light values of one DrawScene call. The three arrays run in parallel and only their first
// pointCount entries are filled. The fourth component of pointPos holds the range, that of
// pointColour the cosine of half the cone. With no lamp, shortestRange keeps its huge start value
// and the cells come out at their largest.
struct Renderer::Lighting : SceneLighting {
    int pointCount = 0;
    float shortestRange = 1e30f;
    glm::vec4 pointPos[kMaxPointLights];
    glm::vec4 pointColour[kMaxPointLights];
    glm::vec3 pointDir[kMaxPointLights];
};

// Needs a current GL context. The shadow targets and the line buffer are set up once here, while
// grids for boxes and planes are made later, on demand, by ShapeMesh.
Renderer::Renderer() {
    m_litProgram = gl::MakeProgram("lit", shaders::kLitVertex, shaders::kLitFragment);
    m_viewProgram = gl::MakeProgram("lit view", shaders::ViewShaded(shaders::kLitVertex).c_str(),
                                    shaders::ViewShaded(shaders::kLitFragment).c_str());
    m_batchProgram = gl::MakeProgram("lit still", shaders::Batched(shaders::kLitVertex).c_str(), shaders::kLitFragment);
    m_depthProgram = gl::MakeProgram("depth", shaders::kDepthVertex, shaders::kDepthFragment);
    // DrawItems sets these for each item it draws singly, so their locations are looked up once.
    // The values that hold for a whole frame are found by name in DrawScene.
    for (auto [program, uniforms] :
         {std::pair{m_litProgram, &m_litUniforms}, std::pair{m_viewProgram, &m_viewUniforms}}) {
        uniforms->model = Uniform(program, "u_model");
        uniforms->normalMatrix = Uniform(program, "u_normalMatrix");
        uniforms->colour = Uniform(program, "u_colour");
        uniforms->emissive = Uniform(program, "u_emissive");
        uniforms->twoSided = Uniform(program, "u_twoSided");
    }
    for (auto* batch : {&m_stillBatch, &m_movingBatch, &m_stillShadows, &m_movingShadows}) {
        *batch = std::make_unique<MeshBatch>();
    }
    m_lineProgram = gl::MakeProgram("lines", shaders::kLineVertex, shaders::kLineFragment);

    m_shapes["sphere"] = Upload(MakeSphere());
    // Shadows of round things need no fine facets: a tree's canopy spans a few dozen texels.
    m_shadowSphere = Upload(MakeSphere(12, 8));
    m_shapes["capsule"] = Upload(MakeCapsule());
    m_shapes["cylinder"] = Upload(MakeCylinder());

    glGenTextures(1, &m_shadowMap);
    glBindTexture(GL_TEXTURE_2D, m_shadowMap);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A lookup now returns the result of comparing a reference depth with the stored one, not the
    // depth itself. Together with the linear filter above this can soften the shadow's edge
    // between texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &m_shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_shadowMap, 0);
    GLenum none = GL_NONE;
    // There is no colour attachment, so drawing and reading colour are both switched off;
    // otherwise GL 3.3 treats the framebuffer as incomplete.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // The still casters' depth, copied into the map each frame before the moving ones.
    glGenRenderbuffers(1, &m_stillDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_stillDepth);
    // Format and size match m_shadowMap because a depth blit needs equal formats and DrawShadows
    // copies texel for texel. A renderbuffer is enough, as this layer is copied and not sampled.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize);
    glGenFramebuffers(1, &m_stillFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_stillFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_stillDepth);
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    glGenVertexArrays(1, &m_lineVao);
    glGenBuffers(1, &m_lineVbo);
    glBindVertexArray(m_lineVao);
    // The vertex array records this buffer's name with each attribute pointer. DrawLines may later
    // give the buffer new storage, but the name stays, so this setup is not repeated.
    glBindBuffer(GL_ARRAY_BUFFER, m_lineVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<void*>(offsetof(LineVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<void*>(offsetof(LineVertex, colour)));
    glBindVertexArray(0);
}

// Runs GL calls throughout, so the context that made these objects must still be current. Names
// that are 0, such as a program that could not be made, are ignored by glDelete calls.
Renderer::~Renderer() {
    m_stillBatch.reset();
    m_movingBatch.reset();
    m_stillShadows.reset();
    m_movingShadows.reset();
    for (auto& [name, mesh] : m_shapes) Free(mesh);
    Free(m_shadowSphere);
    for (auto& [cells, mesh] : m_grids) Free(mesh);
    for (auto& [id, mesh] : m_dynamic) Free(mesh.gpu);
    glDeleteVertexArrays(1, &m_lineVao);
    glDeleteBuffers(1, &m_lineVbo);
    glDeleteFramebuffers(1, &m_shadowFbo);
    glDeleteFramebuffers(1, &m_stillFbo);
    glDeleteRenderbuffers(1, &m_stillDepth);
    glDeleteTextures(1, &m_shadowMap);
    glDeleteProgram(m_litProgram);
    glDeleteProgram(m_viewProgram);
    glDeleteProgram(m_batchProgram);
    glDeleteProgram(m_depthProgram);
    glDeleteProgram(m_lineProgram);
}

// Makes an indexed mesh that does not change afterwards. Vertices and indices go to the GPU, and
// the bounds are taken in the mesh's own space for Push to carry into the world.
Renderer::GpuMesh Renderer::Upload(const MeshData& data) {
    GpuMesh mesh;
    glGenVertexArrays(1, &mesh.vao);
    glGenBuffers(1, &mesh.vbo);
    glGenBuffers(1, &mesh.ebo);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    // The vertex array remembers the element buffer bound while it is bound itself, so this must
    // come after glBindVertexArray and before it is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glBindVertexArray(0);
    mesh.count = static_cast<GLsizei>(data.indices.size());
    mesh.capacity = data.vertices.size();
    mesh.indexed = true;
    Bounds(data.vertices, mesh.lo, mesh.hi);
    // The batches merge shapes from this data, not from the GPU buffers, so BatchItems and
    // DrawCasters depend on it for every indexed mesh.
    mesh.source = data;
    return mesh;
}

// Refills a mesh whose vertices change. GL objects are made on the first call and kept; later
// calls replace only the contents, and the storage when it has become too small.
void Renderer::UploadDynamic(DynamicMesh& mesh, const std::vector<FlatVertex>& vertices) {
    GpuMesh& gpu = mesh.gpu;
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FlatVertex),
                              reinterpret_cast<void*>(offsetof(FlatVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(FlatVertex),
                              reinterpret_cast<void*>(offsetof(FlatVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(FlatVertex),
                              reinterpret_cast<void*>(offsetof(FlatVertex, uv)));
        glBindVertexArray(0);
    }
    // The vertex array does not keep the GL_ARRAY_BUFFER binding, so it is bound again for the
    // uploads below.
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    auto bytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(FlatVertex));
    // Capacity counts vertices, not bytes. 100 vertices reserve 150, so 140 next time fit in place
    // and 160 reserve 240; 10 vertices reserve the minimum of 64.
    if (vertices.size() > gpu.capacity) {
        // Room to grow, so a cone that gains a few rays keeps its buffer.
        size_t capacity = std::max<size_t>(vertices.size() + vertices.size() / 2, 64);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * sizeof(FlatVertex)), nullptr, GL_DYNAMIC_DRAW);
        gpu.capacity = capacity;
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices.data());
    // Only count vertices are drawn, so what an earlier, longer upload left behind them in the
    // buffer does not show.
    gpu.count = static_cast<GLsizei>(vertices.size());
    // Marks the mesh for glDrawArrays and keeps it out of the batches, which take indexed meshes
    // only.
    gpu.indexed = false;
    Bounds(vertices, gpu.lo, gpu.hi);
}

void Renderer::Free(GpuMesh& mesh) {
    if (mesh.vao) glDeleteVertexArrays(1, &mesh.vao);
    if (mesh.vbo) glDeleteBuffers(1, &mesh.vbo);
    if (mesh.ebo) glDeleteBuffers(1, &mesh.ebo);
    // Clearing the names makes a second Free of the same mesh do nothing.
    mesh = {};
}

// Boxes and planes get a grid cut to their size in the world and to this frame's m_lightingCell,
// shared by everything with the same cell counts. Callers after a shadow mesh pass size 0, so the
// object's own size has no say in which grid they get. An unknown shape gives null, which Push
// skips.
const Renderer::GpuMesh* Renderer::ShapeMesh(const std::string& shape, glm::vec3 worldSize) {
    bool box = shape == "box";
    if (box || shape == "plane") {
        glm::ivec3 cells = GridCells(worldSize, m_lightingCell, kMaxCells);
        if (!box) cells.y = 0;  // the plane's key, apart from the box's
        auto key = std::make_tuple(cells.x, cells.y, cells.z);
        auto it = m_grids.find(key);
        if (it == m_grids.end()) {
            // Grids stay until the destructor. Items hold pointers to them and DrawShadows hashes
            // the pointers of shadow meshes, so entries must keep their address when others are
            // added.
            it = m_grids.emplace(key, Upload(box ? MakeBox(cells) : MakePlane(cells.x, cells.z))).first;
        }
        return &it->second;
    }
    auto it = m_shapes.find(shape);
    return it == m_shapes.end() ? nullptr : &it->second;
}

// Returns the GPU copy of a MeshFilter's mesh, uploading it only when the filter's version differs
// from the one uploaded last. A change to the arrays that leaves the version alone is therefore
// not seen here.
const Renderer::GpuMesh* Renderer::FilterMesh(const MeshRenderer& renderer) {
    auto* filter = renderer.GetComponent<MeshFilter>();
    if (!filter) return nullptr;
    DynamicMesh& mesh = m_dynamic[renderer.gameObject().id()];
    // Stamped even when nothing is uploaded, or DropUnusedDynamicMeshes would free a mesh that is
    // still in use but unchanged.
    mesh.usedFrame = m_frame;
    // The missing vertex array marks a new entry, whose version could happen to equal the
    // filter's.
    if (mesh.version != filter->version() || !mesh.gpu.vao) {
        FlattenMesh(filter->vertices, filter->normals, filter->uv, filter->triangles, m_flatScratch);
        UploadDynamic(mesh, m_flatScratch);
        mesh.version = filter->version();
        mesh.gpu.viewShaded = filter->hasUv();
    }
    return mesh.gpu.count > 0 ? &mesh.gpu : nullptr;
}

// Frees the meshes FilterMesh was not asked for in this DrawScene call. A frame without a camera
// collects nothing, so it drops them all and they are uploaded again when next drawn.
void Renderer::DropUnusedDynamicMeshes() {
    for (auto it = m_dynamic.begin(); it != m_dynamic.end();) {
        if (it->second.usedFrame == m_frame) {
            ++it;
            continue;
        }
        Free(it->second.gpu);
        it = m_dynamic.erase(it);
    }
}

// Turns one mesh into an Item for this frame, with its world box, its distance and whether the
// view may show it, and puts it in the opaque or the translucent list. A null shadowMesh means the
// mesh casts its own shape.
void Renderer::Push(const GpuMesh* mesh, const GpuMesh* shadowMesh, const glm::mat4& model, glm::vec4 colour,
                    float emissive, bool twoSided, glm::vec3 eye) {
    if (!mesh || colour.a <= 0.001f) return;
    glm::vec3 centre = glm::vec3(model * glm::vec4((mesh->lo + mesh->hi) / 2.0f, 1));
    glm::vec3 half = (mesh->hi - mesh->lo) / 2.0f, reach(0);
    // Each local axis adds the absolute value of its world direction times the half size, which
    // gives the upright box around a turned one. A cube of half size 1 turned 45 degrees about y
    // reaches 0.71 + 0.71 = 1.41 along x and z.
    for (int i = 0; i < 3; ++i) reach += glm::abs(glm::vec3(model[i])) * half[i];
    // The values are listed in the order of Item's fields, so a field added among them has to be
    // added here in the same place.
    Item item{mesh,
              shadowMesh ? shadowMesh : mesh,
              model,
              colour,
              emissive,
              twoSided,
              mesh->viewShaded,
              m_pushStill,
              glm::length(glm::vec3(model[3]) - eye),
              centre - reach,
              centre + reach};
    // Out of view it is still a caster of shadows into the view (DrawShadows).
    item.shown = MayShow(m_viewProj, item.lo, item.hi);
    // Items out of view widen the bounds too, because the shadow view is fitted to these bounds
    // and has to take in casters the camera does not see.
    m_boundsMin = glm::min(m_boundsMin, item.lo);
    m_boundsMax = glm::max(m_boundsMax, item.hi);
    // What is see-through shows both faces and stays out of m_opaque, so it casts no shadow and is
    // not batched. It keeps its distance from the real eye, which blending needs for its order.
    if (colour.a < 0.999f) {
        item.twoSided = true;
        m_translucent.push_back(item);
        return;
    }
    // Opaque ones sort from where the camera stood when it last moved a step: the order only
    // spares pixels, and while it holds the still batch keeps its index buffer.
    item.distance = glm::length(glm::vec3(model[3]) - m_sortEye);
    m_opaque.push_back(item);
}

// Builds a figure from seven parts in place of the plain capsule: body, head, cap, nose, visor and
// two arms. Each part is pushed as an item of its own, with the figure's transparency.
void Renderer::AddFigure(const MeshRenderer& renderer, glm::vec4 colour, float emissive, glm::vec3 eye) {
    // Parts in the object's space, around its capsule: width w, height h, feet at -h/2.
    float w = renderer.size.x;
    // The capsule is two units high at scale 1, so size.y is half the height.
    float h = renderer.size.y * 2;
    const GameObject* owner = FigureOwner(renderer);
    FigurePose pose = PoseFor(owner ? owner->GetComponent<Animator>() : nullptr);
    // The lift is applied in the object's own space, so it follows the object's scale and tilt.
    glm::mat4 root = glm::translate(renderer.transform().localToWorldMatrix(), {0, pose.lift * h, 0});
    auto part = [&](const char* shape, glm::vec3 centre, glm::vec3 scale, glm::vec4 c,
                    const glm::mat4* pivot = nullptr) {
        glm::mat4 m = pivot ? *pivot : root;
        // Scaling comes last, so a part's centre is given in the figure's units and is not
        // stretched by the part's own size. An arm passes its shoulder matrix in place of the
        // root.
        m = glm::scale(glm::translate(m, centre), scale);
        Push(ShapeMesh(shape, AxisLengths(m)), ShapeMesh(shape, glm::vec3(0)), m, c, emissive, false, eye);
    };
    glm::vec4 skin{0.96f, 0.8f, 0.66f, colour.a};
    glm::vec4 dark{0.12f, 0.12f, 0.16f, colour.a};
    glm::vec4 shade{glm::vec3(colour) * 0.7f, colour.a};

    // The height limits the head of a broad, short figure. With w = 0.8 and h = 1.8 the head is
    // min(0.496, 0.54) = 0.496 and its centre lies at 0.9 - 0.248 = 0.652; the body then ends at
    // about 0.553 and is about 1.453 high, down to the feet at -0.9.
    float head = std::min(w * 0.62f, 0.3f * h);
    glm::vec3 headCentre{0, 0.5f * h - head / 2, 0};
    // The body runs from the feet up into the head's lower half: no gap at the neck.
    float bodyTop = headCentre.y - head * 0.2f;
    float bodyHeight = bodyTop + 0.5f * h;
    part("capsule", {0, bodyTop - bodyHeight / 2, 0},
         {w * 0.78f * pose.breathe, bodyHeight / 2, w * 0.6f * pose.breathe}, colour);

    part("sphere", headCentre, glm::vec3(head), skin);
    // A cap in the body's colour reads from above; nose and visor show the facing.
    part("sphere", headCentre + glm::vec3(0, head * 0.18f, -head * 0.05f), {head * 1.04f, head * 0.7f, head * 1.04f},
         shade);
    part("box", headCentre + glm::vec3(0, -head * 0.05f, head * 0.5f), {head * 0.2f, head * 0.2f, head * 0.34f}, skin);
    part("box", headCentre + glm::vec3(0, head * 0.12f, head * 0.4f), {head * 0.75f, head * 0.16f, head * 0.22f}, dark);

    for (int side = -1; side <= 1; side += 2) {
        glm::vec3 shoulder{static_cast<float>(side) * w * 0.46f, bodyTop - 0.14f * h, 0};
        // Side is -1 or 1, so the swing moves the arms opposite ways while the reach moves both
        // alike.
        float swing = pose.armReach + pose.armSwing * static_cast<float>(side);
        glm::mat4 pivot = glm::translate(root, shoulder);
        // The minus sign turns a hanging arm towards +z, the side the nose and visor are on.
        pivot = glm::rotate(pivot, glm::radians(-swing), glm::vec3(1, 0, 0));
        // The arm is 0.36h long and centred 0.16h below the pivot, so it starts 0.02h above the
        // shoulder and turns about a point just inside its top.
        part("capsule", {0, -0.16f * h, 0}, {w * 0.2f, 0.18f * h, w * 0.2f}, shade, &pivot);
    }
}

// Tells whether a renderer's transform and size have been the same for kStillFrames frames. One
// that last changed in frame 100 counts as still from frame 130 on. Colour is not watched: the
// shadow layer has no use for it, and the still batch is given the colours anew each frame.
bool Renderer::HeldStill(const MeshRenderer& renderer) {
    Motion& motion = m_motion[renderer.gameObject().id()];
    uint64_t version = renderer.transform().worldVersion();
    if (motion.version != version || motion.size != renderer.size) {
        motion.version = version;
        motion.size = renderer.size;
        motion.since = m_frame;
    }
    // CollectItems drops the records that lack this frame's stamp, so the map does not grow with
    // objects that are gone.
    motion.seenFrame = m_frame;
    return m_frame - motion.since >= kStillFrames;
}

// Push reads m_pushStill, so each path here sets it before the first Push; otherwise an item would
// take over the state of the renderer before it.
void Renderer::AddRenderer(const MeshRenderer& renderer, const SceneLook& sceneLook, glm::vec3 eye) {
    SurfaceLook look = sceneLook.Resolve(renderer);
    if (IsFigure(renderer)) {
        m_pushStill = false;  // figures move their parts as they go
        AddFigure(renderer, look.color, look.emissive, eye);
        return;
    }
    // A mesh from a MeshFilter can change its vertices while its transform rests, which HeldStill
    // would not notice, so it counts as moving at all times.
    m_pushStill = renderer.shape != "mesh" && HeldStill(renderer);
    // The size applies in the object's own space, before its rotation and position.
    glm::mat4 model = glm::scale(renderer.transform().localToWorldMatrix(), renderer.size);
    if (renderer.shape == "mesh") {
        Push(FilterMesh(renderer), nullptr, model, look.color, look.emissive, true, eye);
        return;
    }
    const GpuMesh* shadowMesh = renderer.shape == "sphere" ? &m_shadowSphere : ShapeMesh(renderer.shape, glm::vec3(0));
    Push(ShapeMesh(renderer.shape, AxisLengths(model)), shadowMesh, model, look.color, look.emissive,
         renderer.shape == "plane", eye);
}

// Fills both lists for one scene, sorts them and hands the opaque ones to the batches. It needs
// m_frame, m_viewProj and m_lightingCell of this frame to be set already.
void Renderer::CollectItems(const Scene& scene, const std::vector<MeshRenderer*>& renderers, const SceneLook& look,
                            glm::vec3 eye) {
    m_opaque.clear();
    m_translucent.clear();
    // The bounds start inside out so the first item sets them; they stay that way when nothing is
    // pushed.
    m_boundsMin = glm::vec3(1e30f);
    m_boundsMax = glm::vec3(-1e30f);
    // Two moves of 0.6 m in one direction leave the point alone the first time and shift it the
    // second, at 1.2 m.
    if (glm::length(eye - m_sortEye) > kSortStep) m_sortEye = eye;
    for (MeshRenderer* renderer : renderers) {
        if (&renderer->gameObject().scene() != &scene) continue;
        AddRenderer(*renderer, look, eye);
    }
    std::erase_if(m_motion, [this](const auto& entry) { return entry.second.seenFrame != m_frame; });
    // Far to near, since blending lays each surface over what is already there. Unlike the opaque
    // order this one follows the eye every frame.
    std::sort(m_translucent.begin(), m_translucent.end(),
              [](const Item& a, const Item& b) { return a.distance > b.distance; });
    // Opaque ones near to far, so the depth test spares the pixels behind them their shading;
    // the ground's own layers last, the higher first, so what lies under a floor (the lawn)
    // is hidden before it is shaded.
    m_ground = 1e30f;
    // The lowest top of the opaque items, not the lowest underside. With a lawn at 0, a carpet at
    // 0.05 and a wall up to 3, everything topping out at 0.3 or less is ground, and the order is
    // wall, carpet, lawn.
    for (const Item& item : m_opaque) m_ground = std::min(m_ground, item.hi.y);
    float groundTop = m_ground + kGroundLayer;
    // Stable, so equal keys keep the same order frame to frame (and the batch its indices).
    std::stable_sort(m_opaque.begin(), m_opaque.end(), [groundTop](const Item& a, const Item& b) {
        bool aGround = a.hi.y <= groundTop, bGround = b.hi.y <= groundTop;
        // Of one ground item and one other, the other goes first.
        if (aGround != bGround) return bGround;
        if (aGround && a.hi.y != b.hi.y) return a.hi.y > b.hi.y;
        return a.distance < b.distance;
    });
    m_drawnObjects = 0;
    for (const auto* items : {&m_opaque, &m_translucent}) {
        // Parts count singly, so one figure can add seven.
        for (const Item& item : *items) m_drawnObjects += item.shown ? 1 : 0;
    }
    // Comes after the sort because pieces are numbered in list order, and DrawItems draws runs of
    // neighbours by those numbers.
    BatchItems();
}

// Splits the opaque items into a still and a moving batch. View-shaded and unindexed meshes go
// into neither, and DrawItems draws them one at a time.
void Renderer::BatchItems() {
    m_stillBatch->Clear();
    m_movingBatch->Clear();
    for (Item& item : m_opaque) {
        if (!item.still || item.viewShaded || !item.mesh->indexed) continue;
        item.batch = kStillBatch;
        item.piece =
            m_stillBatch->Add(item.mesh->source, item.model, item.colour, item.emissive, item.twoSided, item.shown);
    }
    // What moves is merged every frame, one-sided pieces first: a few figures, drawn after
    // the still ones.
    for (bool twoSided : {false, true}) {
        for (Item& item : m_opaque) {
            if (item.still || item.viewShaded || !item.mesh->indexed || item.twoSided != twoSided) continue;
            item.batch = kMovingBatch;
            item.piece = m_movingBatch->Add(item.mesh->source, item.model, item.colour, item.emissive, item.twoSided,
                                            item.shown);
        }
        // The count after the first pass is where the two-sided pieces begin; DrawMovingBatch
        // splits its calls there.
        if (!twoSided) m_movingOneSided = m_movingBatch->size();
    }
    m_stillBatch->Prepare();
    m_movingBatch->Prepare();
}

Renderer::Lighting Renderer::GatherLights(const Scene& scene, const std::vector<Light*>& lights,
                                          const SceneLighting& settings) const {
    Lighting l;
    // Copies only the scene's settings into the base part and leaves the lamp fields at their
    // start values.
    static_cast<SceneLighting&>(l) = settings;
    bool haveSun = false;
    for (Light* light : lights) {
        if (&light->gameObject().scene() != &scene) continue;
        glm::vec3 colour = glm::vec3(light->color) * light->intensity;
        if (light->kind == "directional") {
            // The first directional light of the scene is the sun and further ones are ignored.
            // With none, the sun's direction and colour stay those of the settings.
            if (haveSun) continue;
            haveSun = true;
            l.towardsSun = -light->transform().forward();
            l.sunColour = colour;
            continue;
        }
        // Lamps past the limit are left out in list order. The loop goes on because a directional
        // light may still follow.
        if (l.pointCount >= kMaxPointLights) continue;
        int i = l.pointCount++;
        l.pointPos[i] = glm::vec4(light->transform().position(), std::max(light->range, 0.01f));
        l.shortestRange = std::min(l.shortestRange, l.pointPos[i].w);
        // A spot of 60 degrees stores cos(30) = 0.87. Any other lamp stores -2, lower than a
        // cosine can be, which marks it as shining all round.
        float cosHalf =
            light->kind == "spot" ? std::cos(glm::radians(std::clamp(light->spotAngle, 1.0f, 179.0f) / 2)) : -2.0f;
        l.pointColour[i] = glm::vec4(colour, cosHalf);
        l.pointDir[i] = light->transform().forward();
    }
    l.towardsSun = glm::normalize(l.towardsSun);
    return l;
}

// Brings the shadow map up to date in two layers. Still casters go into m_stillFbo, redrawn only
// when their key changes; then the part of the map that moving casters touch is copied from there
// and the moving casters are drawn over it.
void Renderer::DrawShadows(const ShadowView& shadow) {
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    // glClear obeys both the depth mask and the scissor, so these two lines let the clear below
    // reach the whole layer.
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    m_stillCasters.clear();
    m_movingCasters.clear();
    if (!shadow.empty) {
        // Floors, carpets and pads lying on the ground cast onto nothing anyone sees, and
        // cover the most texels.
        for (const Item& item : m_opaque) {
            if (item.hi.y <= m_ground + kGroundLayer) continue;
            // Only what falls inside the map's square casts into it.
            glm::vec3 centre = (item.lo + item.hi) / 2.0f;
            glm::vec4 at = shadow.viewProj * glm::vec4(centre, 1);
            // The box's half diagonal over half the map's side, in the map's -1 to 1 range. In a
            // map 40 m wide, a caster with a diagonal of 4 m has a reach of 0.1 and is kept while
            // its centre lies within 1.1.
            float reach = glm::length(item.hi - item.lo) / shadow.side;
            if (std::abs(at.x) > 1 + reach || std::abs(at.y) > 1 + reach) continue;
            (item.still ? m_stillCasters : m_movingCasters).push_back(&item);
        }
    }
    // Casters that hold still are drawn once into a layer of their own, again only when one
    // of them or the fitted view changes.
    uint64_t stillKey = 14695981039346656037ull;
    Mix(stillKey, &shadow.viewProj, sizeof shadow.viewProj);
    Mix(stillKey, &shadow.empty, sizeof shadow.empty);
    // In any order: the opaque list is sorted by distance from the camera.
    uint64_t casters = 0;
    // Each caster is hashed by itself and the hashes are added, so the sum is the same in whatever
    // order the casters come.
    for (const Item* item : m_stillCasters) {
        uint64_t one = 14695981039346656037ull;
        // The address can stand for the mesh because still casters use the renderer's own shapes,
        // whose vertices do not change after Upload.
        auto mesh = reinterpret_cast<uintptr_t>(item->shadowMesh);
        Mix(one, &mesh, sizeof mesh);
        Mix(one, &item->model, sizeof item->model);
        casters += one;
    }
    Mix(stillKey, &casters, sizeof casters);
    bool stillChanged = !m_stillValid || stillKey != m_stillKey;
    const TexelRect whole{1, 1, kShadowMapSize - 1, kShadowMapSize - 1};
    if (stillChanged) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_stillFbo);
        // Done even without casters, when DrawCasters returns at once: the layer is then empty and
        // shades nothing.
        glClear(GL_DEPTH_BUFFER_BIT);
        DrawCasters(shadow, m_stillCasters, whole, *m_stillShadows);
        m_stillKey = stillKey;
        m_stillValid = true;
    }
    // Only the texels the moving casters cover now or covered last frame go back to the still
    // layer and take their new shadows: figures cover a few hundred of the map's million.
    TexelRect moving = CoveredTexels(shadow, m_movingCasters);
    // After a change in the still layer any texel may differ, so the whole map is copied.
    TexelRect dirty = whole;
    if (!stillChanged) {
        const TexelRect& last = m_movingTexels;
        if (moving.empty() && last.empty()) return;  // last frame's map is this frame's
        // Last frame's area is included to wipe the shadows that moved on. Columns 90 to 110 then
        // and 100 to 120 now give 90 to 120.
        dirty = moving.empty() ? last
                : last.empty() ? moving
                               : TexelRect{std::min(moving.x0, last.x0), std::min(moving.y0, last.y0),
                                           std::max(moving.x1, last.x1), std::max(moving.y1, last.y1)};
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_stillFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_shadowFbo);
    // The copy wipes the old moving shadows and puts back the still ones beneath them in one step.
    // Depth can only be copied with GL_NEAREST.
    glBlitFramebuffer(dirty.x0, dirty.y0, dirty.x1, dirty.y1, dirty.x0, dirty.y0, dirty.x1, dirty.y1,
                      GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFbo);
    DrawCasters(shadow, m_movingCasters, dirty, *m_movingShadows);
    m_movingTexels = moving;
}

// Finds the rectangle of texels that holds the boxes of all the casters. It is one rectangle for
// the lot, so two figures far apart also cover what lies between them.
Renderer::TexelRect Renderer::CoveredTexels(const ShadowView& shadow, const std::vector<const Item*>& casters) const {
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (const Item* item : casters) {
        for (int corner = 0; corner < 8; ++corner) {
            glm::vec3 p{corner & 1 ? item->hi.x : item->lo.x, corner & 2 ? item->hi.y : item->lo.y,
                        corner & 4 ? item->hi.z : item->lo.z};
            glm::vec2 at = glm::vec2(shadow.viewProj * glm::vec4(p, 1));  // orthographic: w is 1
            lo = glm::min(lo, at);
            hi = glm::max(hi, at);
        }
    }
    if (casters.empty()) return {};
    // A texel's margin round the bounds, and never the border texels (DrawCasters).
    auto texel = [](float ndc) { return (ndc * 0.5f + 0.5f) * static_cast<float>(kShadowMapSize); };
    auto clamp = [](float t) { return static_cast<int>(std::clamp(t, 1.0f, static_cast<float>(kShadowMapSize - 1))); };
    // On a map 1000 texels wide, -0.1 to 0.1 is texel 450 to 550, widened to 449 to 551. Casters
    // wholly past one edge have both ends clamped to the same value, which leaves no width.
    return {clamp(std::floor(texel(lo.x)) - 1), clamp(std::floor(texel(lo.y)) - 1), clamp(std::ceil(texel(hi.x)) + 1),
            clamp(std::ceil(texel(hi.y)) + 1)};
}

// Draws the casters' depth into whichever framebuffer is bound, and only inside the given
// rectangle.
void Renderer::DrawCasters(const ShadowView& shadow, const std::vector<const Item*>& casters, TexelRect within,
                           MeshBatch& batch) {
    if (casters.empty() || within.empty()) return;
    // Nothing is drawn into the border texels: samples past the map's edge read them, lit.
    glEnable(GL_SCISSOR_TEST);
    // glScissor takes a width and height, not the far corner.
    glScissor(within.x0, within.y0, within.x1 - within.x0, within.y1 - within.y0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Both faces cast, so a plane throws a shadow whichever side faces the sun. This goes round
    // SetCulling, which is why DrawScene resets m_culling afterwards.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth a little away from the light, more on steep slopes, so lit surfaces
    // do not shade themselves in stripes.
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(m_depthProgram);
    SetMatrix(m_depthProgram, "u_lightViewProj", shadow.viewProj);
    GLint model = Uniform(m_depthProgram, "u_model");
    // Depth needs only the positions, already in the world: one call for the lot.
    batch.Clear();
    for (const Item* item : casters) {
        if (item->shadowMesh->indexed) batch.Add(item->shadowMesh->source, item->model, glm::vec4(1), 0, false);
    }
    batch.Prepare();
    if (batch.size() > 0) {
        // The batch's vertices are in world space, so the model matrix must change nothing.
        const glm::mat4 identity(1);
        glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(identity));
        MeshBatch::Range range = batch.Span(0, batch.size() - 1);
        batch.Bind();
        glDrawElements(GL_TRIANGLES, range.count, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<intptr_t>(range.first) * sizeof(uint32_t)));
    }
    // Meshes without indices cannot join the batch and are drawn one by one with their own matrix.
    for (const Item* item : casters) {
        if (item->shadowMesh->indexed) continue;
        glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(item->model));
        DrawMesh(*item->shadowMesh);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Left on, the scissor would confine DrawScene's clear of the target to this rectangle.
    glDisable(GL_SCISSOR_TEST);
}

void Renderer::DrawMesh(const GpuMesh& mesh) {
    glBindVertexArray(mesh.vao);
    if (mesh.indexed) {
        glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
    } else {
        glDrawArrays(GL_TRIANGLES, 0, mesh.count);
    }
}

// m_culling is 1 for on, 0 for off and -1 for unknown, which matches neither and so forces the
// next call through to GL.
void Renderer::SetCulling(bool on) {
    if (m_culling == (on ? 1 : 0)) return;
    m_culling = on ? 1 : 0;
    if (on) {
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_CULL_FACE);
    }
}

// Draws a sorted list in order, joining runs of still pieces into single calls. The translucent
// list has no batched items, so each of its items gets its own call and the order holds.
void Renderer::DrawItems(const std::vector<Item>& items) {
    GLuint program = 0;
    const LitUniforms* uniforms = nullptr;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        if (item.batch == kMovingBatch) continue;  // DrawMovingBatch
        SetCulling(!item.twoSided);
        if (item.batch == kStillBatch) {
            // The run of still pieces that follows (past moving ones), with the same faces
            // culled: one call.
            size_t last = i;
            // For still piece 0, a moving item, still piece 1 and a two-sided still piece 2, the
            // first call draws pieces 0 to 1 and the next one piece 2. An item outside the batches
            // ends the run too.
            for (size_t j = i + 1; j < items.size(); ++j) {
                if (items[j].batch == kMovingBatch) continue;
                if (items[j].batch != kStillBatch || items[j].twoSided != item.twoSided) break;
                last = j;
            }
            // DrawBatch switches programs, and recording it makes the next single item select its
            // own again.
            program = m_batchProgram;
            DrawBatch(*m_stillBatch, item.piece, items[last].piece);
            i = last;
            continue;
        }
        if (!item.shown) continue;
        // Only what is shaded as a view pays for its texture coordinates.
        GLuint wanted = item.viewShaded ? m_viewProgram : m_litProgram;
        if (wanted != program) {
            program = wanted;
            uniforms = item.viewShaded ? &m_viewUniforms : &m_litUniforms;
            glUseProgram(program);
        }
        // The inverse transpose keeps normals square to surfaces that are scaled unevenly, such as
        // a long flat box.
        glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(item.model)));
        glUniformMatrix4fv(uniforms->model, 1, GL_FALSE, glm::value_ptr(item.model));
        glUniformMatrix3fv(uniforms->normalMatrix, 1, GL_FALSE, glm::value_ptr(normals));
        glUniform4fv(uniforms->colour, 1, glm::value_ptr(item.colour));
        glUniform1f(uniforms->emissive, item.emissive);
        glUniform1i(uniforms->twoSided, item.twoSided ? 1 : 0);
        DrawMesh(*item.mesh);
    }
}

// Draws the moving pieces in at most two calls. With five one-sided and two two-sided pieces, 0 to
// 4 are drawn with culling and 5 to 6 without.
void Renderer::DrawMovingBatch() {
    int pieces = m_movingBatch->size();
    if (m_movingOneSided > 0) {
        SetCulling(true);
        DrawBatch(*m_movingBatch, 0, m_movingOneSided - 1);
    }
    if (pieces > m_movingOneSided) {
        SetCulling(false);
        DrawBatch(*m_movingBatch, m_movingOneSided, pieces - 1);
    }
}

// Draws the pieces first to last, both included. glDrawElements wants the start in bytes, so an
// index position of 300 becomes 1200.
void Renderer::DrawBatch(const MeshBatch& batch, int first, int last) {
    glUseProgram(m_batchProgram);
    MeshBatch::Range range = batch.Span(first, last);
    batch.Bind();
    glDrawElements(GL_TRIANGLES, range.count, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<intptr_t>(range.first) * sizeof(uint32_t)));
}

// Draws one scene into the framebuffer bound by the caller. The order is fixed by what each step
// reads: lights give the cell size, the camera gives the view, collecting uses both and yields the
// bounds, the shadow view is fitted to those, and the lit pass samples the finished map.
void Renderer::DrawScene(const Scene& scene, ViewWorld& view, const Camera* camera, int width, int height) {
    // Goes up first because HeldStill and FilterMesh stamp their records with it. Each call counts
    // as a frame, so drawing twice between two presents ages still objects by two.
    ++m_frame;
    GLint target = 0;
    // DrawShadows binds its own framebuffers; the caller's is remembered here and bound again
    // before the clear.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    const SceneLook& look = view.look(scene);
    Lighting light = GatherLights(scene, view.lights(), look.lighting);

    glm::vec3 eye = camera ? camera->transform().position() : glm::vec3(0);
    // A shortest lamp range of 3 gives cells of 1.5; a range of 0.6 gives 0.3, raised to 0.5; with
    // no lamps the cell is 2.
    m_lightingCell = std::clamp(light.shortestRange / 2, kSmallestCell, kLargestCell);
    // A height of 0 would divide by zero, so the aspect falls back to 1.
    float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    // Set before collecting, since Push tests each box against it, and kept afterwards for
    // DrawLines. Without a camera the last one stays.
    if (camera) m_viewProj = camera->projectionMatrix(aspect) * camera->viewMatrix();
    if (camera) CollectItems(scene, view.renderers(), look, eye);  // with the view, to leave out what it misses
    if (!camera) {
        m_opaque.clear();
        m_translucent.clear();
        m_drawnObjects = 0;
    }
    ShadowView shadow;
    if (camera)
        shadow = FitShadowView(m_viewProj, m_boundsMin, m_boundsMax, light.towardsSun, kShadowReach, kShadowMapSize);
    if (camera) DrawShadows(shadow);

    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(0, 0, width, height);
    glClearColor(light.background.r, light.background.g, light.background.b, 1);
    glDepthMask(GL_TRUE);
    // Comes before the early return, so a scene without a camera or a missing program still shows
    // the background and not old pixels.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DropUnusedDynamicMeshes();
    if (!camera || !m_litProgram || !m_viewProgram || !m_batchProgram) return;

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_shadowMap);
    // Uniform values belong to a program, so each of the three gets the same set.
    for (GLuint program : {m_litProgram, m_viewProgram, m_batchProgram}) {
        glUseProgram(program);
        SetMatrix(program, "u_viewProj", m_viewProj);
        SetMatrix(program, "u_lightViewProj", shadow.viewProj);
        SetVec3(program, "u_cameraPos", eye);
        SetVec3(program, "u_sky", light.sky);
        SetVec3(program, "u_ground", light.ground);
        SetVec3(program, "u_towardsSun", light.towardsSun);
        SetVec3(program, "u_sunColour", light.sunColour);
        SetVec3(program, "u_fogColour", light.fogColour);
        glUniform1f(Uniform(program, "u_fogDensity"), light.fogDensity);
        glUniform1i(Uniform(program, "u_pointCount"), light.pointCount);
        glUniform4fv(Uniform(program, "u_pointPos"), kMaxPointLights, glm::value_ptr(light.pointPos[0]));
        glUniform4fv(Uniform(program, "u_pointColour"), kMaxPointLights, glm::value_ptr(light.pointColour[0]));
        glUniform3fv(Uniform(program, "u_pointDir"), kMaxPointLights, glm::value_ptr(light.pointDir[0]));
        glUniform1i(Uniform(program, "u_shadowMap"), 0);
    }
    glUseProgram(m_batchProgram);
    glUniform4f(Uniform(m_batchProgram, "u_colour"), 1, 1, 1, 1);  // opaque

    // The view mirrors (see ViewFrom), so outward faces wind clockwise on screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    // The shadow pass may have changed culling directly, so the remembered state no longer counts.
    m_culling = -1;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    DrawItems(m_opaque);
    DrawMovingBatch();

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Translucent surfaces are still hidden by opaque ones in front, but write no depth and so do
    // not cut each other out.
    glDepthMask(GL_FALSE);
    DrawItems(m_translucent);
    // Back on, because a later depth clear would do nothing with the mask off.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // Returns to GL's default winding for whatever is drawn next.
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
}

// Draws each pair of vertices as one line over the current target, using the view of the last
// DrawScene, so it belongs after that call.
void Renderer::DrawLines(const std::vector<LineVertex>& lines) {
    if (lines.empty() || !m_lineProgram) return;
    glBindVertexArray(m_lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_lineVbo);
    if (lines.size() > m_lineCapacity) {
        // Twice what is needed now, counted in vertices, so a list that grows slowly does not get
        // new storage each frame.
        m_lineCapacity = lines.size() * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_lineCapacity * sizeof(LineVertex)), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(lines.size() * sizeof(LineVertex)), lines.data());
    glUseProgram(m_lineProgram);
    SetMatrix(m_lineProgram, "u_viewProj", m_viewProj);
    // Without the depth test the lines also show through walls and floors.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size()));
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace engine
