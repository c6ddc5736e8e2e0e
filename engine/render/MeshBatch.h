// Meshes merged into one buffer in world space with their colours, so a run of them in the
// draw order is one draw call: a browser pays for every call and every uniform it passes to
// its GPU process. The vertices are made again only when the set of meshes or their looks
// change (for meshes that hold still, seldom; for figures, every frame); the index buffer
// follows the draw order, so near-to-far drawing (and the pixels it spares) stays as it was.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Gl.h"
#include "engine/render/Shapes.h"

namespace engine {

class MeshBatch {
public:
    // Where a piece's triangles sit in the index buffer, in indices.
    struct Range {
        GLsizei first = 0, count = 0;
    };

    MeshBatch();
    MeshBatch(const MeshBatch&) = delete;
    MeshBatch& operator=(const MeshBatch&) = delete;
    ~MeshBatch();

    // This frame's pieces, in draw order: Clear, Add each, then Prepare before drawing.
    // Two-sided pieces keep that in their vertices for the lit shader; culling is the caller's.
    void Clear();
    // The piece's number for Span; the mesh must outlive the batch (the renderer's shapes do).
    // A piece not shown (out of view) keeps its vertices but has no triangles in any span, so a
    // piece coming into view costs new indices, not new vertices.
    int Add(const MeshData& mesh, const glm::mat4& model, glm::vec4 colour, float emissive, bool twoSided,
            bool shown = true);
    void Prepare();

    // Pieces first..last, added one after the other: their triangles in one range.
    Range Span(int first, int last) const;
    void Bind() const;
    int size() const;  // pieces this frame

private:
    struct Piece {
        const MeshData* mesh;
        glm::mat4 model;
        glm::vec4 colour;
        float emissive;
        bool twoSided;
        bool shown;
        uint64_t hash;  // of what its vertices are made from
    };
    struct Slot {
        uint32_t firstVertex = 0;
        const MeshData* mesh = nullptr;
    };

    // Each piece's slot, in order; false when a piece has none.
    bool SlotsFor(std::vector<int>& order) const;
    void BuildVertices();
    void BuildIndices();

    GLuint m_vao = 0, m_vbo = 0, m_ebo = 0;
    std::vector<Piece> m_pieces;
    uint64_t m_key = 0;  // the pieces the vertices were made from, in any order
    bool m_built = false;
    std::unordered_map<uint64_t, int> m_slotOf;  // by piece hash
    std::vector<Slot> m_slots;
    // Slots in draw order, this frame's and the index buffer's; a piece not shown as -1 - slot.
    std::vector<int> m_order, m_drawnOrder;
    std::vector<GLsizei> m_first;  // each piece's first index
    std::vector<uint32_t> m_indices;
};

}  // namespace engine
