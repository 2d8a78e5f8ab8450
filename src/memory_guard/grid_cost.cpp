// The memory a grid costs.
#include "memory_guard/grid_cost.h"

#include "platform/grid_pages.h"
#include "state/viewer_state.h"

#include <cstddef>
#include <limits>

namespace {

// What Mesa keeps of a compiled terrain for each vertex: the most measured
// on large grids, where the estimate matters.
constexpr std::uint64_t TERRAIN_BYTES_PER_VERTEX = 33;

} // namespace

std::uint64_t gridBytes(int gridSize)
{
    const auto entries = static_cast<std::uint64_t>(gridSize) * static_cast<std::uint64_t>(gridSize);
    if (2 * entries > std::numeric_limits<std::size_t>::max()) {
        // More bytes than an allocation can count (the largest grids on a
        // 32-bit platform, the browser's): never held there, and weighed at
        // their size, so that they are refused before anything is taken.
        return 3 * entries;
    }
    return pagedBytes(2 * entries) + pagedBytes(entries);
}

std::uint64_t terrainVertices(int gridSize, std::uint64_t flatCells, std::uint64_t runs)
{
    const auto n = static_cast<std::uint64_t>(gridSize);
    return n < 2 ? 0 : 2 * n * (n - 1) - 2 * flatCells + 6 * runs;
}

std::uint64_t compiledTerrainBytes(std::uint64_t vertices)
{
    return TERRAIN_BYTES_PER_VERTEX * vertices;
}

std::uint64_t terrainBytes(int gridSize, const FlatRuns& runs)
{
    return compiledTerrainBytes(terrainVertices(gridSize, runs.flatCells, runs.runs));
}

bool gridsHeld(const ViewerState& state)
{
    const std::size_t entries = gridEntryCount(state.gridSize);
    return state.heights.values != nullptr && state.heights.count == entries && state.flatCells.count == entries;
}

std::uint64_t heldGridBytes(const ViewerState& state)
{
    return gridsHeld(state) ? gridBytes(state.gridSize) : 0;
}

std::uint64_t heldTerrainBytes(const ViewerState& state)
{
    if (!gridsHeld(state)) {
        return 0;
    }
    return terrainBytes(state.gridSize, countFlatRuns(state.flatCells.values.get(), state.gridSize));
}
