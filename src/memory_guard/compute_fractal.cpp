// The one step that sizes and fills the grids.
#include "memory_guard/compute_fractal.h"

#include "fractal/height_field.h"
#include "memory_guard/grid_cost.h"
#include "memory_guard/weighing.h"
#include "state/viewer_state.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>

namespace {

// What a refusal line names as asked for, put into words only when a line
// is written: a grid's name can be longer than a string holds without the
// heap.
struct Asked {
    bool grid;
    int value; // the grid's side, or the cap
};

std::string askedText(Asked asked)
{
    return asked.grid ? gridAsked(asked.value) : capAsked(asked.value);
}

// Whether a need fits the memory the process can still get, against the
// figures as they are now; says why not on standard error when it does not.
// `alsoFrees`, counted only where the need does not fit without it, is more
// that the change gives back.
template <typename AlsoFrees>
bool fitsOrSays(Asked asked, MemoryNeed need, AlsoFrees alsoFrees)
{
    try {
        const MemoryFigures figures = readMemoryFigures();
        MemoryVerdict verdict = memoryVerdict(need, figures);
        if (!verdict.fits) {
            need.frees += alsoFrees();
            verdict = memoryVerdict(need, figures);
        }
        if (!verdict.fits) {
            // NOLINTNEXTLINE(cert-err33-c): the change is refused whether the line was written or not
            std::fputs(refusalLine(askedText(asked), verdict).c_str(), stderr);
        }
        return verdict.fits;
    } catch (const std::bad_alloc&) {
        // Not even the few KiB for reading the figures, or for the line:
        // there is certainly no room for more.
        return false;
    }
}

bool fitsOrSays(Asked asked, const MemoryNeed& need)
{
    return fitsOrSays(asked, need, [] { return std::uint64_t{0}; });
}

// The figures had room for the change, but the system refused its memory.
void saySystemRefused(Asked asked)
{
    try {
        // NOLINTNEXTLINE(cert-err33-c): the change is refused whether the line was written or not
        std::fputs(systemRefusalLine(askedText(asked)).c_str(), stderr);
    } catch (const std::bad_alloc&) {
        // Not even the heap for the line: the refusal stays unsaid, and
        // still keeps the grid.
    }
}

template <typename Entry>
bool takeGrid(GridStorage<Entry>& grid, std::size_t entries)
{
    grid = takeGridStorage<Entry>(entries);
    return grid.values != nullptr;
}

// Grids of another size, or the first grids: taken beside the old ones,
// which stay whole until the new ones are computed and their terrain has
// been weighed too.
bool computeNewGrids(ViewerState& state, int gridSize, int maxIterations)
{
    const Asked asked{true, gridSize};
    if (!fitsOrSays(asked, {gridBytes(gridSize), 0})) {
        return false;
    }
    const std::size_t entries = gridEntryCount(gridSize);
    GridStorage<std::uint16_t> heights;
    GridStorage<std::uint8_t> flatCells;
    if (!takeGrid(heights, entries) || !takeGrid(flatCells, entries)) {
        saySystemRefused(asked);
        return false;
    }
    const FlatRuns runs =
        fillGrids(heights.values.get(), flatCells.values.get(), gridSize, maxIterations, state.heightInverted);
    // The new grids are held now; the old grids and the old terrain go once
    // the change is made.
    if (!fitsOrSays(asked, {terrainBytes(gridSize, runs), heldGridBytes(state)},
                    [&state] { return heldTerrainBytes(state); })) {
        return false;
    }
    // Nothing from here on allocates: the change cannot fail halfway.
    state.heights = std::move(heights);
    state.flatCells = std::move(flatCells);
    state.gridSize = gridSize;
    state.maxIterations = maxIterations;
    state.meshDirty = true;
    return true;
}

// A new cap on the grids held: computed in place, and computed back when
// its terrain does not fit, so the grids and the compiled terrain match
// again.
bool recomputeInPlace(ViewerState& state, int maxIterations)
{
    // The old terrain is counted before its mask is computed over.
    const int gridSize = state.gridSize;
    const std::uint64_t oldTerrain = heldTerrainBytes(state);
    const int oldCap = state.maxIterations;
    const bool oldMeshDirty = state.meshDirty;
    state.maxIterations = maxIterations;
    const FlatRuns runs = fillGrids(state.heights.values.get(), state.flatCells.values.get(), gridSize, maxIterations,
                                    state.heightInverted);
    state.meshDirty = true;
    if (fitsOrSays(Asked{false, maxIterations}, {terrainBytes(gridSize, runs), oldTerrain})) {
        return true;
    }
    state.maxIterations = oldCap;
    fillGrids(state.heights.values.get(), state.flatCells.values.get(), gridSize, oldCap, state.heightInverted);
    state.meshDirty = oldMeshDirty;
    return false;
}

} // namespace

bool computeFractal(ViewerState& state, int gridSize, int maxIterations)
{
    if (gridSize > MAX_GRID_SIZE) {
        // NOLINTNEXTLINE(cert-err33-c): the change is refused whether the line was written or not
        std::fputs(largestGridRefusalLine(gridSize).c_str(), stderr);
        return false;
    }
    if (gridSize == state.gridSize && gridsHeld(state)) {
        return recomputeInPlace(state, maxIterations);
    }
    return computeNewGrids(state, gridSize, maxIterations);
}
