// Escape-time height field: turns the grid size, iteration cap and height
// convention of the viewer state into one 16-bit height per sample, and
// rebuilds the flat-cell mask from them.
//
// Entry points: computeFractal (the only code that fills the grids) and the
// plain per-sample loop that every faster path must match bit for bit.
#pragma once

#include "fractal/flat_cells.h"

#include <cstdint>

struct ViewerState;

// Number of iterates of z <- z^2 + c, from z1 = c, that lie strictly inside
// the square -2 < x, y < 2 before the first that does not, capped at
// maxIterations.
int escapeCount(double cx, double cy, int maxIterations);

// Fills gridSize^2 heights, row-major, sample by sample with escapeCount, at
// the sample coordinates of both axes from (WINDOW_LEFT, WINDOW_BOTTOM) of
// sample_window.h.
void computeHeightsPlain(std::uint16_t* heights, int gridSize, int maxIterations, bool heightInverted);

// Sizes both grids for state.gridSize (resizeGrids, grid_change.h), computes
// every height with the state's cap and convention, rebuilds the flat-cell
// mask and marks the mesh dirty. A grid change has already sized the grids,
// so only the first computation at start-up takes storage here; when even
// that cannot be had the viewer cannot start, and it says so and exits with
// status 1.
void computeFractal(ViewerState& state);

// Fills grids of gridSize^2 entries held anywhere: every height with the
// given cap and convention, then the flat-cell mask; returns the mask's flat
// cells and runs. Allocates nothing.
FlatRuns fillGrids(std::uint16_t* heights, std::uint8_t* flatCells, int gridSize, int maxIterations,
                   bool heightInverted);

// computeFractal with the given way of filling the heights, so that the
// plain loop can be measured in the very same steps as the vector kernel.
using HeightsFiller = void (*)(std::uint16_t* heights, int gridSize, int maxIterations, bool heightInverted);
void computeFractalWith(ViewerState& state, HeightsFiller fillHeights);
