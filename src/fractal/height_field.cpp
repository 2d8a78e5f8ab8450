// Escape-time height field and its flat-cell mask, computed together.
#include "fractal/height_field.h"

#include "fractal/kernel/escape_kernel.h"

#include <algorithm>
#include <cstddef>

namespace {

void addRuns(FlatRuns& total, const FlatRuns& more)
{
    total.flatCells += more.flatCells;
    total.runs += more.runs;
}

// Rows firstRow to endRow - 1 of the grid: those below mirroredFrom
// computed, those from it on copied from their mirror images below, which
// the bands before have computed.
void fillHeightRows(std::uint16_t* heights, int gridSize, int maxIterations, bool heightInverted, int mirroredFrom,
                    int firstRow, int endRow)
{
    const int computedEnd = std::min(endRow, mirroredFrom);
    if (firstRow < computedEnd) {
        computeHeightRows(heights, gridSize, maxIterations, heightInverted, firstRow, computedEnd);
    }
    const auto n = static_cast<std::size_t>(gridSize);
    for (int i = std::max(firstRow, mirroredFrom); i < endRow; ++i) {
        const std::uint16_t* mirror = heights + static_cast<std::size_t>(gridSize - i) * n;
        std::copy_n(mirror, n, heights + static_cast<std::size_t>(i) * n);
    }
}

} // namespace

FlatRuns fillGrids(std::uint16_t* heights, std::uint8_t* flatCells, int gridSize, int maxIterations,
                   bool heightInverted)
{
    // The grid is computed a band of rows at a time and each band's cells
    // flagged while its heights are still in the cache; a row's cells once
    // the next row's heights are computed. The upper half of the grid
    // mirrors the lower and is copied, not computed.
    const int bandRows = heightRowsPerBand(gridSize, maxIterations);
    const int mirroredFrom = firstMirroredRow(gridSize);
    FlatRuns counted;
    int flaggedTo = 0;
    for (int first = 0; first < gridSize; first += bandRows) {
        const int end = std::min(gridSize, first + bandRows);
        fillHeightRows(heights, gridSize, maxIterations, heightInverted, mirroredFrom, first, end);
        const int flagTo = end == gridSize ? gridSize : end - 1;
        addRuns(counted, findFlatCellsOfRows(heights, flatCells, gridSize, flaggedTo, flagTo));
        flaggedTo = flagTo;
    }
    return counted;
}
