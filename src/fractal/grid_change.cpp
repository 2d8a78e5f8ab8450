// The one step that changes the grid's size or cap.
#include "fractal/grid_change.h"

#include "fractal/flat_cells.h"
#include "fractal/grid_memory.h"
#include "fractal/height_field.h"
#include "platform/system_memory.h"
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
        const MemoryFigures figures = readSystemMemoryFigures();
        GridMemoryVerdict verdict = memoryVerdict(need, figures);
        if (!verdict.fits) {
            need.frees += alsoFrees();
            verdict = memoryVerdict(need, figures);
        }
        if (!verdict.fits) {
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

// What the driver keeps for the terrain of a mask with these flat runs.
std::uint64_t terrainBytes(int gridSize, const FlatRuns& runs)
{
    return compiledTerrainBytes(terrainVertices(gridSize, runs.flatCells, runs.runs));
}

// What the driver keeps for the terrain of the state's grids.
std::uint64_t terrainBytes(const ViewerState& state)
{
    return terrainBytes(state.gridSize, countFlatRuns(state.flatCells.values.get(), state.gridSize));
}

template <typename Entry>
bool takeGrid(GridStorage<Entry>& grid, std::size_t entries)
{
    grid = takeGridStorage<Entry>(entries);
    return grid.values != nullptr;
}

// A grid of another size: taken beside the old one, which stays whole until
// the new one is computed and its terrain has been weighed too.
bool changeSize(ViewerState& state, int gridSize, int maxIterations)
{
    const Asked asked{true, gridSize};
    if (!fitsOrSays(asked, {gridBytes(gridSize), 0})) {
        return false;
    }
    const std::size_t entries = gridEntryCount(gridSize);
    GridStorage<std::uint16_t> heights;
    GridStorage<std::uint8_t> flatCells;
    if (!takeGrid(heights, entries) || !takeGrid(flatCells, entries)) {
        return false;
    }
    const FlatRuns runs =
        fillGrids(heights.values.get(), flatCells.values.get(), gridSize, maxIterations, state.heightInverted);
    // The new grids are held now; the old grids and the old terrain go once
    // the change is made.
    if (!fitsOrSays(asked, {terrainBytes(gridSize, runs), gridBytes(state.gridSize)},
                    [&state] { return terrainBytes(state); })) {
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

// A new cap on the same grid: computed in place, and computed back when its
// terrain does not fit, so the grids and the compiled terrain match again.
bool changeCap(ViewerState& state, int maxIterations)
{
    // The old terrain is counted before its mask is computed over.
    const int gridSize = state.gridSize;
    const std::uint64_t oldTerrain = terrainBytes(state);
    const int oldCap = state.maxIterations;
    const bool oldMeshDirty = state.meshDirty;
    state.maxIterations = maxIterations;
    const FlatRuns runs = fillGrids(state.heights.values.get(), state.flatCells.values.get(), gridSize,
                                    maxIterations, state.heightInverted);
    state.meshDirty = true;
    if (fitsOrSays(Asked{false, maxIterations}, {terrainBytes(gridSize, runs), oldTerrain})) {
        return true;
    }
    state.maxIterations = oldCap;
    fillGrids(state.heights.values.get(), state.flatCells.values.get(), gridSize, oldCap, state.heightInverted);
    state.meshDirty = oldMeshDirty;
    return false;
}

// Whether `need` fits the address space left, where a limit is set.
bool addressSpaceHolds(std::uint64_t need, const char* what)
{
    // Only the address space can be short this early: the driver maps much
    // for the window, and a frame's memory is small.
    try {
        const MemoryFigures figures = readSystemMemoryFigures();
        if (!figures.addressSpaceRemaining || *figures.addressSpaceRemaining >= need) {
            return true;
        }
        std::fputs(startRefusalLine(what, need, *figures.addressSpaceRemaining).c_str(), stderr);
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace

bool changeGrid(ViewerState& state, int gridSize, int maxIterations)
{
    return gridSize == state.gridSize ? changeCap(state, maxIterations) : changeSize(state, gridSize, maxIterations);
}

bool windowFits(const ViewerState& state)
{
    const std::uint64_t window = windowAddressSpace(readThreadFigures());
    return addressSpaceHolds(window + FIRST_FRAME_ADDRESS_SPACE + terrainBytes(state), "the window");
}

bool firstFrameFits(const ViewerState& state)
{
    return addressSpaceHolds(FIRST_FRAME_ADDRESS_SPACE + terrainBytes(state), "the first frame");
}

bool resizeGrids(ViewerState& state, int gridSize)
{
    const std::size_t entries = gridEntryCount(gridSize);
    if (state.heights.count == entries && state.flatCells.count == entries) {
        return true;
    }
    // Both new grids are taken before either is replaced, so a refusal
    // leaves the old pair whole.
    GridStorage<std::uint16_t> heights;
    GridStorage<std::uint8_t> flatCells;
    if (!takeGrid(heights, entries) || !takeGrid(flatCells, entries)) {
        return false;
    }
    state.heights = std::move(heights);
    state.flatCells = std::move(flatCells);
    return true;
}
