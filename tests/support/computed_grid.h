// A viewer record with its grids computed for the given parameters, the
// common starting point of the height-field and mesh tests, and helpers to
// read and set up grids.
#pragma once

#include "fractal/flat_cells.h"
#include "memory_guard/compute_fractal.h"
#include "plain_loop.h"
#include "state/viewer_state.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// The plain per-sample loop's heights of a whole grid.
inline std::vector<std::uint16_t> plainHeights(int gridSize, int maxIterations, bool heightInverted)
{
    std::vector<std::uint16_t> heights(gridEntryCount(gridSize));
    computeHeightsPlain(heights.data(), gridSize, maxIterations, heightInverted);
    return heights;
}

// The height at a row and column of the state's grid.
inline int heightAt(const ViewerState& state, int row, int column)
{
    return state.heights.values[static_cast<std::size_t>(row) * static_cast<std::size_t>(state.gridSize) +
                                static_cast<std::size_t>(column)];
}

inline ViewerState computedGrid(int gridSize, int maxIterations, bool heightInverted = false)
{
    ViewerState state;
    state.gridSize = gridSize;
    state.maxIterations = maxIterations;
    state.heightInverted = heightInverted;
    computeFractal(state, gridSize, maxIterations);
    return state;
}

// Rebuilds the flat-cell mask of the state's grids from their heights.
inline FlatRuns findFlatCellsOf(ViewerState& state)
{
    return findFlatCells(state.heights.values.get(), state.flatCells.values.get(), state.gridSize);
}

// The entries of a grid as a vector, to compare and to keep.
template <typename Entry>
std::vector<Entry> copyOf(const GridStorage<Entry>& grid)
{
    const std::span<const Entry> values = gridValues(grid);
    return {values.begin(), values.end()};
}

// Fixture storage of `count` entries, all `value`.
template <typename Entry>
void fillGrid(GridStorage<Entry>& grid, std::size_t count, Entry value)
{
    grid = takeGridStorage<Entry>(count);
    std::fill_n(grid.values.get(), count, value);
}
