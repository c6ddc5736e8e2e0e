// A mesh batch: world-space vertices with their looks, indices in draw order.
#include "engine/render/MeshBatch.h"

#include <cstddef>

namespace engine {

namespace {

// Merges a frame's meshes into one vertex buffer in world space and one index buffer in draw
// order, redoing as little as it can. Add hashes what each piece's vertices depend on, and Prepare
// compares those hashes with the last build to choose between new vertices, new indices only, or
// nothing. Slots tie the two buffers together: each is one distinct piece's run of vertices, and
// the order list names slots piece by piece. Span and Bind describe the result of the last
// Prepare, so they belong after it.
struct BatchVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec4 colour;
    glm::vec2 look;  // glow, two-sided (0 or 1)
};

// FNV-1a over raw bytes.
void Mix(uint64_t& hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The hash carries on from earlier calls, so the same fields must be mixed in the same order
    // for equal pieces to match.
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
}

// The offset counts from the start of whichever buffer is bound to GL_ARRAY_BUFFER, and the bound
// vertex array records both, so the two must be bound first.
void Attribute(GLuint index, GLint size, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(offset));
}

}  // namespace

MeshBatch::MeshBatch() {
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glGenBuffers(1, &m_ebo);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    // The vertex array remembers this binding, so it has to happen while m_vao is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ebo);
    Attribute(0, 3, offsetof(BatchVertex, position));
    Attribute(1, 3, offsetof(BatchVertex, normal));
    Attribute(2, 4, offsetof(BatchVertex, colour));
    Attribute(3, 2, offsetof(BatchVertex, look));
    glBindVertexArray(0);
}

MeshBatch::~MeshBatch() {
    glDeleteVertexArrays(1, &m_vao);
    glDeleteBuffers(1, &m_vbo);
    glDeleteBuffers(1, &m_ebo);
}

void MeshBatch::Clear() { m_pieces.clear(); }

int MeshBatch::Add(const MeshData& mesh, const glm::mat4& model, glm::vec4 colour, float emissive, bool twoSided,
                   bool shown) {
    // The hash leaves out shown, so hiding a piece never forces new vertices. The mesh counts by
    // address only: changing its contents in place does not change the hash.
    Piece piece{&mesh, model, colour, emissive, twoSided, shown, 14695981039346656037ull};
    auto address = reinterpret_cast<uintptr_t>(&mesh);
    Mix(piece.hash, &address, sizeof address);
    Mix(piece.hash, &model, sizeof model);
    Mix(piece.hash, &colour, sizeof colour);
    Mix(piece.hash, &emissive, sizeof emissive);
    Mix(piece.hash, &twoSided, sizeof twoSided);
    m_pieces.push_back(piece);
    return static_cast<int>(m_pieces.size()) - 1;
}

void MeshBatch::Prepare() {
    // In any order: the draw order moves with the camera, the vertices need not.
    uint64_t key = 0;
    // An unsigned sum wraps harmlessly and is the same in whatever order the pieces were added.
    for (const Piece& piece : m_pieces) key += piece.hash;
    // SlotsFor also fills m_order here, so when nothing changed in the set the draw order is ready
    // without a rebuild.
    if (!m_built || key != m_key || !SlotsFor(m_order)) {
        BuildVertices();
        // After a rebuild each piece has a slot, so the result needs no check.
        SlotsFor(m_order);
    }
    m_key = key;
    m_built = true;
    if (m_order != m_drawnOrder) BuildIndices();
}

bool MeshBatch::SlotsFor(std::vector<int>& order) const {
    order.clear();
    for (const Piece& piece : m_pieces) {
        auto it = m_slotOf.find(piece.hash);
        if (it == m_slotOf.end()) return false;  // a different set with the same sum
        // Slot 0 hidden becomes -1 and slot 3 becomes -4; plain negation could not tell a hidden
        // slot 0 from a shown one.
        order.push_back(piece.shown ? it->second : -1 - it->second);
    }
    return true;
}

void MeshBatch::BuildVertices() {
    m_slotOf.clear();
    m_slots.clear();
    std::vector<BatchVertex> vertices;
    for (const Piece& piece : m_pieces) {
        // The same mesh in the same place twice draws twice from one set of vertices.
        if (!m_slotOf.emplace(piece.hash, static_cast<int>(m_slots.size())).second) continue;
        m_slots.push_back({static_cast<uint32_t>(vertices.size()), piece.mesh});
        // The inverse transpose keeps normals perpendicular to their surface under uneven scaling,
        // though not of unit length.
        glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(piece.model)));
        glm::vec2 look{piece.emissive, piece.twoSided ? 1.0f : 0.0f};
        for (const MeshVertex& v : piece.mesh->vertices) {
            vertices.push_back(
                {glm::vec3(piece.model * glm::vec4(v.position, 1)), normals * v.normal, piece.colour, look});
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(BatchVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    m_drawnOrder.clear();  // the indices point at the old vertices
}

void MeshBatch::BuildIndices() {
    m_indices.clear();
    m_first.clear();
    for (int slot : m_order) {
        // Hidden pieces get an entry too, so that piece numbers from Add stay valid as positions
        // here.
        m_first.push_back(static_cast<GLsizei>(m_indices.size()));
        if (slot < 0) continue;  // not shown
        const Slot& s = m_slots[static_cast<size_t>(slot)];
        for (uint32_t index : s.mesh->indices) m_indices.push_back(s.firstVertex + index);
    }
    // One closing entry gives the last piece an end for Span to read.
    m_first.push_back(static_cast<GLsizei>(m_indices.size()));
    // The element buffer belongs to the vertex array: bind that first.
    glBindVertexArray(m_vao);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_indices.size() * sizeof(uint32_t)),
                 m_indices.data(), GL_DYNAMIC_DRAW);
    glBindVertexArray(0);
    m_drawnOrder = m_order;
}

// If three pieces have 36, 0 (hidden) and 6 indices, m_first is 0, 36, 36, 42: Span(0, 2) gives
// first 0, count 42, and Span(1, 1) gives count 0.
MeshBatch::Range MeshBatch::Span(int first, int last) const {
    auto begin = m_first[static_cast<size_t>(first)];
    auto end = m_first[static_cast<size_t>(last) + 1];
    return {begin, end - begin};
}

void MeshBatch::Bind() const { glBindVertexArray(m_vao); }

int MeshBatch::size() const { return static_cast<int>(m_pieces.size()); }

}  // namespace engine
