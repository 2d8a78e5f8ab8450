// Escape-time height field: one 16-bit height per sample of a square grid
// over the 3 x 3 window from (-2, -1.5), and the flat-cell mask of those
// heights. Pure computation on grids held anywhere: it takes no memory,
// reads no figures and writes nothing but the grids. The one caller is
// computeFractal (memory_guard/compute_fractal.h), which sizes the grids.
#pragma once

#include "fractal/flat_cells.h"

#include <cstdint>

// Fills grids of gridSize^2 entries: every height with the given cap and
// convention (the vector kernel, kernel/escape_kernel.h), then the
// flat-cell mask; returns the mask's flat cells and runs.
FlatRuns fillGrids(std::uint16_t* heights, std::uint8_t* flatCells, int gridSize, int maxIterations,
                   bool heightInverted);
