// Escape-time height field and its flat-cell mask, computed together.
#include "fractal/height_field.h"

#include "fractal/kernel/escape_kernel.h"

#include <algorithm>

namespace {

void addRuns(FlatRuns& total, const FlatRuns& more)
{
    total.flatCells += more.flatCells;
    total.runs += more.runs;
}

} // namespace

FlatRuns fillGrids(std::uint16_t* heights, std::uint8_t* flatCells, int gridSize, int maxIterations,
                   bool heightInverted)
{
    // The grid is computed a band of rows at a time and each band's cells
    // flagged while its heights are still in the cache; a row's cells once
    // the next row's heights are computed.
    const int bandRows = heightRowsPerBand(gridSize, maxIterations);
    FlatRuns counted;
    int flaggedTo = 0;
    for (int first = 0; first < gridSize; first += bandRows) {
        const int end = std::min(gridSize, first + bandRows);
        computeHeightRows(heights, gridSize, maxIterations, heightInverted, first, end);
        const int flagTo = end == gridSize ? gridSize : end - 1;
        addRuns(counted, findFlatCellsOfRows(heights, flatCells, gridSize, flaggedTo, flagTo));
        flaggedTo = flagTo;
    }
    return counted;
}
