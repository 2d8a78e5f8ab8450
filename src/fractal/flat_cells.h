// Flat-cell mask: one flag per grid cell, set where the four corner heights
// are equal. The terrain mesh merges runs of flat cells into quads.
#pragma once

#include <cstdint>

// How many cells of a mask are flat, and in how many runs along the rows
// they lie: what the size of the terrain mesh follows from.
struct FlatRuns {
    std::uint64_t flatCells = 0;
    std::uint64_t runs = 0;
};

// Writes all gridSize^2 flags of `flatCells` from gridSize^2 heights: 1 for a
// flat cell, 0 elsewhere; the last row and column have no cell and are 0.
// Nothing of the mask's old contents survives or is read, so new storage
// needs no clearing. Returns what it marked, counted as it went.
FlatRuns findFlatCells(const std::uint16_t* heights, std::uint8_t* flatCells, int gridSize);

// findFlatCells over rows firstRow to endRow - 1 of the mask only, which
// read the heights of rows firstRow to endRow (the next row's too): the
// mask of a grid computed a band of rows at a time, flagged while the band
// is still in the cache. Returns what it marked in those rows.
FlatRuns findFlatCellsOfRows(const std::uint16_t* heights, std::uint8_t* flatCells, int gridSize, int firstRow,
                             int endRow);

// The flat cells and runs of a mask of gridSize^2 flags.
FlatRuns countFlatRuns(const std::uint8_t* flatCells, int gridSize);
