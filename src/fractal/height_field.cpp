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

// Flags the cells of rows firstRow to endRow - 1 and counts them. The cells
// of rows 1 to gridSize - mirroredFrom - 1 are the mirror images of those
// of the upper half (cell row k lies between grid rows k and k + 1), so
// they are counted again in `mirrored`.
void flagRows(const GridFill& g, int firstRow, int endRow, FlatRuns& counted, FlatRuns& mirrored)
{
    const int sourcesFrom = std::clamp(1, firstRow, endRow);
    const int sourcesEnd = std::clamp(g.gridSize - g.mirroredFrom, sourcesFrom, endRow);
    addRuns(counted, findFlatCellsOfRows(g.heights, g.flatCells, g.gridSize, firstRow, sourcesFrom));
    const FlatRuns sources = findFlatCellsOfRows(g.heights, g.flatCells, g.gridSize, sourcesFrom, sourcesEnd);
    addRuns(counted, sources);
    addRuns(mirrored, sources);
    addRuns(counted, findFlatCellsOfRows(g.heights, g.flatCells, g.gridSize, sourcesEnd, endRow));
}

// The upper half copied from the lower: grid row i is grid row gridSize -
// i, and cell row k, between grid rows k and k + 1, is cell row gridSize -
// 1 - k. The last row of cells, which has no cells, is left to flagRows.
void copyMirroredHalf(const GridFill& g)
{
    const auto n = static_cast<std::size_t>(g.gridSize);
    for (int i = g.mirroredFrom; i < g.gridSize; ++i) {
        const auto row = static_cast<std::size_t>(i) * n;
        std::copy_n(g.heights + static_cast<std::size_t>(g.gridSize - i) * n, n, g.heights + row);
        if (i < g.gridSize - 1) {
            std::copy_n(g.flatCells + static_cast<std::size_t>(g.gridSize - 1 - i) * n, n, g.flatCells + row);
        }
    }
}

} // namespace

FlatRuns fillGrids(std::uint16_t* heights, std::uint8_t* flatCells, int gridSize, int maxIterations,
                   bool heightInverted)
{
    // The lower half of the grid is computed a band of rows at a time and
    // each band's cells flagged while its heights are still in the cache; a
    // row's cells once the next row's heights are computed. The upper half
    // mirrors the lower and is copied, heights and flags.
    const GridFill g{heights, flatCells, gridSize, firstMirroredRow(gridSize)};
    const int bandRows = heightRowsPerBand(gridSize, maxIterations);
    FlatRuns counted, mirrored;
    int flaggedTo = 0;
    for (int first = 0; first < g.mirroredFrom; first += bandRows) {
        const int end = std::min(g.mirroredFrom, first + bandRows);
        computeHeightRows(heights, gridSize, maxIterations, heightInverted, first, end);
        const int flagTo = end == gridSize ? gridSize : end - 1;
        flagRows(g, flaggedTo, flagTo, counted, mirrored);
        flaggedTo = flagTo;
    }
    if (g.mirroredFrom < gridSize) {
        copyMirroredHalf(g);
        flagRows(g, flaggedTo, g.mirroredFrom, counted, mirrored);
        flagRows(g, gridSize - 1, gridSize, counted, mirrored);
        addRuns(counted, mirrored);
    }
    return counted;
}
