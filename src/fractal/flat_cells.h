// Flat-cell mask: one flag per grid cell, set where the four corner heights
// are equal. The terrain mesh merges runs of flat cells into quads.
#pragma once

#include <cstdint>

struct ViewerState;

// Writes all gridSize^2 entries of state.flatCells: 1 for a flat cell, 0
// elsewhere; the last row and column have no cell and are 0. Nothing of the
// mask's old contents survives, so new storage needs no clearing. Both grids
// must already hold gridSize^2 entries.
void findFlatCells(ViewerState& state);

// How many cells of a mask are flat, and in how many runs along the rows
// they lie: what the size of the terrain mesh follows from.
struct FlatRuns {
    std::uint64_t flatCells = 0;
    std::uint64_t runs = 0;
};

// The same as findFlatCells for grids held anywhere, gridSize^2 heights and
// flags; returns what it marked, counted as it went.
FlatRuns markFlatCells(const std::uint16_t* heights, std::uint8_t* flatCells, int gridSize);

// The flat cells and runs of a mask of gridSize^2 flags.
FlatRuns countFlatRuns(const std::uint8_t* flatCells, int gridSize);
