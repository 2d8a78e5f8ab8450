// Escape-time height field and its flat-cell mask, computed together.
#include "fractal/height_field.h"

#include "fractal/kernel/escape_kernel.h"

FlatRuns fillGrids(std::uint16_t* heights, std::uint8_t* flatCells, int gridSize, int maxIterations,
                   bool heightInverted)
{
    computeHeights(heights, gridSize, maxIterations, heightInverted);
    return findFlatCells(heights, flatCells, gridSize);
}
