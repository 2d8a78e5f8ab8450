// The one step that changes the grid's size or cap.
#include "fractal/grid_change.h"

#include "fractal/grid_memory.h"
#include "fractal/height_field.h"
#include "platform/system_memory.h"
#include "state/viewer_state.h"

#include <cstdint>
#include <cstdio>
#include <new>

namespace {

// Whether a larger grid fits the memory the process can still get; says why
// not on standard error when it does not.
bool largerGridFits(int gridSize)
{
    try {
        const GridMemoryVerdict verdict = gridMemoryVerdict(gridSize, readSystemMemoryFigures());
        if (!verdict.fits) {
            std::fputs(gridRefusalLine(gridSize, verdict).c_str(), stderr);
        }
        return verdict.fits;
    } catch (const std::bad_alloc&) {
        // Not even the few KiB for reading the figures: there is certainly
        // no room for a larger grid.
        return false;
    }
}

template <typename Entry>
GridStorage<Entry> uninitialisedGrid(std::size_t entries)
{
    return {std::make_unique_for_overwrite<Entry[]>(entries), entries};
}

} // namespace

bool changeGrid(ViewerState& state, int gridSize, int maxIterations)
{
    if (gridSize > state.gridSize && !largerGridFits(gridSize)) {
        return false;
    }
    if (!resizeGrids(state, gridSize)) {
        return false;
    }
    state.gridSize = gridSize;
    state.maxIterations = maxIterations;
    computeFractal(state);
    return true;
}

bool resizeGrids(ViewerState& state, int gridSize)
{
    const std::size_t entries = gridEntryCount(gridSize);
    if (state.heights.count == entries && state.flatCells.count == entries) {
        return true;
    }
    // Both new grids are taken before either is replaced, so a refusal
    // leaves the old pair whole.
    try {
        GridStorage<std::uint16_t> heights = uninitialisedGrid<std::uint16_t>(entries);
        GridStorage<std::uint8_t> flatCells = uninitialisedGrid<std::uint8_t>(entries);
        state.heights = std::move(heights);
        state.flatCells = std::move(flatCells);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
