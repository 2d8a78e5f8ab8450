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

// The grids being filled, and the first row of their upper half, which
// mirrors the lower in the real axis.
struct GridFill {
    std::uint16_t* heights;
    std::uint8_t* flatCells;
    int gridSize;
    int mirroredFrom;
};

// Row `row` of a grid of n columns.
template <typename T>
T* gridRow(T* grid, std::size_t n, int row)
{
    return grid + static_cast<std::size_t>(row) * n;
}

// Copies the heights of grid rows firstRow to endRow - 1 to their mirror
// images in the upper half (row r to row gridSize - r), while they are
// still in the cache.
void copyHeightsToMirror(const GridFill& g, int firstRow, int endRow)
{
    const auto n = static_cast<std::size_t>(g.gridSize);
    const int end = std::min(endRow, g.gridSize - g.mirroredFrom + 1);
    for (int r = std::max(firstRow, 1); r < end; ++r) {
        std::copy_n(gridRow(g.heights, n, r), n, gridRow(g.heights, n, g.gridSize - r));
    }
}

// Flags the cells of rows firstRow to endRow - 1 and counts them. Cell row
// k lies between grid rows k and k + 1, so rows 1 to gridSize -
// mirroredFrom - 1 have mirror images in the upper half (row k is row
// gridSize - 1 - k): they are copied there and counted again in `mirrored`.
void flagRows(const GridFill& g, int firstRow, int endRow, FlatRuns& counted, FlatRuns& mirrored)
{
    const auto n = static_cast<std::size_t>(g.gridSize);
    const int sourcesFrom = std::clamp(1, firstRow, endRow);
    const int sourcesEnd = std::clamp(g.gridSize - g.mirroredFrom, sourcesFrom, endRow);
    addRuns(counted, findFlatCellsOfRows(g.heights, g.flatCells, g.gridSize, firstRow, sourcesFrom));
    const FlatRuns sources = findFlatCellsOfRows(g.heights, g.flatCells, g.gridSize, sourcesFrom, sourcesEnd);
    addRuns(counted, sources);
    addRuns(mirrored, sources);
    for (int k = sourcesFrom; k < sourcesEnd; ++k) {
        std::copy_n(gridRow(g.flatCells, n, k), n, gridRow(g.flatCells, n, g.gridSize - 1 - k));
    }
    addRuns(counted, findFlatCellsOfRows(g.heights, g.flatCells, g.gridSize, sourcesEnd, endRow));
}

} // namespace

// NOLINTNEXTLINE(readability-non-const-parameter): the flags are written through `g`
FlatRuns fillGrids(std::uint16_t* heights, std::uint8_t* flatCells, int gridSize, int maxIterations,
                   bool heightInverted)
{
    // The lower half of the grid is computed a band of rows at a time and
    // each band's cells flagged while its heights are still in the cache; a
    // row's cells once the next row's heights are computed. The upper half
    // mirrors the lower: each band's heights and flags are copied there as
    // they are made.
    const GridFill g{heights, flatCells, gridSize, firstMirroredRow(gridSize)};
    const int bandRows = heightRowsPerBand(gridSize, maxIterations);
    FlatRuns counted, mirrored;
    int flaggedTo = 0;
    for (int first = 0; first < g.mirroredFrom; first += bandRows) {
        const int end = std::min(g.mirroredFrom, first + bandRows);
        computeHeightRows(heights, gridSize, maxIterations, heightInverted, first, end);
        copyHeightsToMirror(g, first, end);
        const int flagTo = end == gridSize ? gridSize : end - 1;
        flagRows(g, flaggedTo, flagTo, counted, mirrored);
        flaggedTo = flagTo;
    }
    if (g.mirroredFrom < gridSize) {
        flagRows(g, flaggedTo, g.mirroredFrom, counted, mirrored);
        flagRows(g, gridSize - 1, gridSize, counted, mirrored);
        addRuns(counted, mirrored);
    }
    return counted;
}
