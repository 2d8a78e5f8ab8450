// The chunks a recorded list is kept in.
#include "platform/web/recorded_mesh.h"

#include <algorithm>
#include <new>

namespace {

// Chunks grow from a small first one, so that a small terrain takes little,
// up to a size that keeps the heap's largest free piece from mattering.
constexpr std::size_t FIRST_CHUNK_BYTES = std::size_t{1} << 20;
constexpr std::size_t LARGEST_CHUNK_BYTES = std::size_t{32} << 20;

template <typename Item>
bool append(ChunkedItems<Item>& items, const Item& item)
{
    if (items.chunks.empty() || items.chunks.back().used == items.chunks.back().capacity) {
        const std::size_t shift = std::min<std::size_t>(items.chunks.size(), 5);
        const std::size_t bytes = std::min(FIRST_CHUNK_BYTES << shift, LARGEST_CHUNK_BYTES);
        Chunk<Item> chunk;
        chunk.capacity = bytes / sizeof(Item);
        chunk.items.reset(new (std::nothrow) Item[chunk.capacity]);
        if (chunk.items == nullptr) {
            return false;
        }
        items.chunks.push_back(std::move(chunk));
    }
    Chunk<Item>& last = items.chunks.back();
    last.items[last.used++] = item;
    ++items.count;
    return true;
}

} // namespace

bool appendVertex(RecordedMesh& mesh, const MeshVertex& vertex)
{
    mesh.incomplete = mesh.incomplete || !append(mesh.vertices, vertex);
    return !mesh.incomplete;
}

bool appendIndex(RecordedMesh& mesh, std::uint32_t index)
{
    mesh.incomplete = mesh.incomplete || !append(mesh.indices, index);
    return !mesh.incomplete;
}
