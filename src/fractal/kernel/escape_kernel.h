// Fast escape-time kernel: the heights of many samples at once, in the widest
// vectors the processor offers, bit for bit equal to the escape-time loop
// written plainly, sample by sample.
//
// Entry point: computeHeights, a whole square grid, as the height field
// needs it. What only tests and benchmarks use is in
// escape_kernel_for_tests.h.
#pragma once

#include <cstdint>

// Stores the gridSize^2 heights of the grid, row-major, at the sample
// coordinates of fractal/sample_window.h: maxIterations - k, or k while
// heightInverted is set, where k is the sample's escape count. Takes nothing
// from the heap, so it cannot fail for memory; it computes one grid at a
// time, of at most MAX_GRID_SIZE (state/grid_bounds.h) a side. Returns the
// Highway target bit of the instruction set that computed it (0 where no
// step was taken: a cap below 1 or an empty grid).
std::int64_t computeHeights(std::uint16_t* heights, int gridSize, int maxIterations, bool heightInverted);

// computeHeights for rows firstRow to endRow - 1 of the grid only; the other
// rows' heights are left as they are. Every height is the one computeHeights
// stores: a grid may be computed a band of rows at a time.
std::int64_t computeHeightRows(std::uint16_t* heights, int gridSize, int maxIterations, bool heightInverted,
                               int firstRow, int endRow);

// Rows of the bands in which a caller best computes a grid with
// computeHeightRows (the whole grid where bands do not pay).
int heightRowsPerBand(int gridSize, int maxIterations);

// The first row of a grid of gridSize rows from which every row i holds the
// heights of row gridSize - i: their imaginary parts are exact opposites,
// so their orbits are mirror images in the real axis, step by step and bit
// for bit, and their escape counts are equal. gridSize where the rows'
// running sums are not so paired (no row is then mirrored).
int firstMirroredRow(int gridSize);
