// What a display list holds once its begin/end blocks are taken apart:
// vertices with their colours, and the indices of triangle strips split by
// the restart index, as WebGL 2 draws them in one call. Kept in chunks that
// are never moved, so that a large terrain never needs its whole size twice
// while it is recorded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct MeshVertex {
    float position[3];
    float colour[3];
    // 0 or 255 per corner, interpolated across a triangle: a component
    // near 0 means the fragment is on an edge that polygon mode GL_LINE
    // draws (see webgl_mesh.cpp).
    std::uint8_t edgeWeights[4];
};

// Ends one strip and starts the next in an index buffer (always on in WebGL 2).
constexpr std::uint32_t STRIP_RESTART = 0xFFFFFFFFu;

template <typename Item>
struct Chunk {
    std::unique_ptr<Item[]> items;
    std::size_t capacity = 0;
    std::size_t used = 0;
};

template <typename Item>
struct ChunkedItems {
    std::vector<Chunk<Item>> chunks;
    std::size_t count = 0;
};

struct RecordedMesh {
    ChunkedItems<MeshVertex> vertices;
    ChunkedItems<std::uint32_t> indices;
    // Set when the heap refused a chunk: the list then draws nothing, as
    // an out-of-memory list does on desktop GL.
    bool incomplete = false;
};

// Adds an item at the end, taking a new chunk when the last one is full;
// false when the heap has no room for it.
bool appendVertex(RecordedMesh& mesh, const MeshVertex& vertex);
bool appendIndex(RecordedMesh& mesh, std::uint32_t index);
