// Dispatch of the escape-time kernel. Highway compiles the kernel once for
// every instruction set it targets (this file includes itself through
// foreach_target.h, and with it the kernel's -inl.h files) and the entry
// points here call the best one the processor runs, with the stepping that
// suits the cap, and report which one ran. pipeline-inl.h names the stages a sample goes through.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "fractal/kernel/escape_kernel.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "fractal/kernel/escape_kernel.h"
#include "fractal/kernel/escape_kernel_for_tests.h"
#include "fractal/kernel/height_store-inl.h"
#include "fractal/kernel/pipeline-inl.h"
#include "fractal/kernel/sample_queue-inl.h"
#include "fractal/kernel/sample_rectangle.h"
#include "fractal/kernel/vector_types-inl.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

HWY_BEFORE_NAMESPACE();
namespace escape_kernel {
namespace HWY_NAMESPACE {

// The heights of the rectangle; paddedCx holds its real parts followed by
// ROW_PADDING readable entries. The queue and the log are fixed arrays on
// this function's stack: nothing is taken from the heap. Returns this
// target's bit, so that a caller knows what ran.
// NOLINTNEXTLINE(readability-non-const-parameter): the heights are written through `run`
std::int64_t ComputeHeightsOfRectangle(std::uint16_t* heights, const double* paddedCx, std::size_t columns,
                                       const double* rowCy, std::size_t rows, int maxIterations, bool heightInverted,
                                       EscapeStepping stepping)
{
    const D d;
    KernelRun run{{paddedCx, rowCy, columns, rows, heights, maxIterations, heightInverted}, {stepping.blockSteps}, {}};
    ResultLog log;
    if (stepping.detectCycles) {
        runPipeline<true>(d, run, log);
    } else {
        runPipeline<false>(d, run, log);
    }
    return HWY_TARGET;
}

} // namespace HWY_NAMESPACE
} // namespace escape_kernel
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "fractal/height_rule.h"
#include "fractal/kernel/tunables.h"
#include "fractal/sample_window.h"
#include "state/grid_bounds.h"

// The dispatch tables and the calls through them stay inside the kernel's
// namespace and name the per-target functions unqualified: a build that
// compiles a single target turns HWY_DYNAMIC_DISPATCH(F) into that target's
// namespace followed by F.
namespace escape_kernel {

HWY_EXPORT(ComputeHeightsOfRectangle);

static std::int64_t dispatchRectangle(std::uint16_t* heights, const double* paddedCx, std::size_t columns,
                                      const double* rowCy, std::size_t rows, int maxIterations, bool heightInverted,
                                      EscapeStepping stepping)
{
    return HWY_DYNAMIC_DISPATCH(ComputeHeightsOfRectangle)(heights, paddedCx, columns, rowCy, rows, maxIterations,
                                                           heightInverted, stepping);
}

} // namespace escape_kernel

EscapeStepping steppingForCap(int maxIterations)
{
    return EscapeStepping{escape_kernel::BLOCK_STEPS, maxIterations >= escape_kernel::CYCLES_FROM_CAP};
}

// The heights of a rectangle whose real parts are padded for the kernel.
static std::int64_t computePadded(std::uint16_t* heights, const double* paddedCx, std::size_t columns,
                                  const double* rowCy, std::size_t rows, int maxIterations, bool heightInverted,
                                  EscapeStepping stepping)
{
    if (columns == 0 || rows == 0) {
        return 0;
    }
    if (maxIterations < 1) {
        // No step is taken: every escape count is 0.
        std::fill_n(heights, rows * columns, heightOfCount(0, maxIterations, heightInverted));
        return 0;
    }
    return escape_kernel::dispatchRectangle(heights, paddedCx, columns, rowCy, rows, maxIterations, heightInverted,
                                            stepping);
}

std::int64_t computeHeightsOfRectangle(std::uint16_t* heights, const double* columnCx, std::size_t columns,
                                       const double* rowCy, std::size_t rows, int maxIterations, bool heightInverted,
                                       EscapeStepping stepping)
{
    std::vector<double> paddedCx(columns + escape_kernel::ROW_PADDING, 0.0);
    std::copy(columnCx, columnCx + columns, paddedCx.begin());
    return computePadded(heights, paddedCx.data(), columns, rowCy, rows, maxIterations, heightInverted, stepping);
}

// The sample coordinates of the grid being computed, with the padding the
// kernel reads past a row's end: room for the largest grid, in fixed
// storage, so that computing a grid takes nothing from the heap. The viewer
// computes one grid at a time.
static double columnTable[MAX_GRID_SIZE + escape_kernel::ROW_PADDING];
static double rowTable[MAX_GRID_SIZE];
// The grid size the tables hold the coordinates of, 0 before the first:
// a grid computed band by band fills them once, not once a band.
static int tablesGridSize = 0;

static void fillSampleTables(int gridSize)
{
    if (tablesGridSize == gridSize) {
        return;
    }
    // Every row's real parts are the same running sums, and so are the
    // imaginary parts of the rows: one table of each is the whole grid.
    const auto n = static_cast<std::size_t>(gridSize);
    fillSampleCoordinates(columnTable, WINDOW_LEFT, gridSize);
    std::fill_n(columnTable + n, escape_kernel::ROW_PADDING, 0.0);
    fillSampleCoordinates(rowTable, WINDOW_BOTTOM, gridSize);
    tablesGridSize = gridSize;
}

// The heights of rows firstRow to endRow - 1 of the grid, with the given
// stepping; the rows are valid ones of a grid of at most MAX_GRID_SIZE.
static std::int64_t computeRowsWithStepping(std::uint16_t* heights, int gridSize, int maxIterations,
                                            bool heightInverted, EscapeStepping stepping, int firstRow, int endRow)
{
    const auto n = static_cast<std::size_t>(gridSize);
    const auto first = static_cast<std::size_t>(firstRow);
    fillSampleTables(gridSize);
    return computePadded(heights + first * n, columnTable, n, rowTable + first,
                         static_cast<std::size_t>(endRow) - first, maxIterations, heightInverted, stepping);
}

std::int64_t computeHeightsWithStepping(std::uint16_t* heights, int gridSize, int maxIterations, bool heightInverted,
                                        EscapeStepping stepping)
{
    if (gridSize < 1 || gridSize > MAX_GRID_SIZE) {
        return 0;
    }
    return computeRowsWithStepping(heights, gridSize, maxIterations, heightInverted, stepping, 0, gridSize);
}

std::int64_t computeHeights(std::uint16_t* heights, int gridSize, int maxIterations, bool heightInverted)
{
    return computeHeightsWithStepping(heights, gridSize, maxIterations, heightInverted, steppingForCap(maxIterations));
}

std::int64_t computeHeightRows(std::uint16_t* heights, int gridSize, int maxIterations, bool heightInverted,
                               int firstRow, int endRow)
{
    if (gridSize < 1 || gridSize > MAX_GRID_SIZE || firstRow < 0 || endRow > gridSize || firstRow >= endRow) {
        return 0;
    }
    return computeRowsWithStepping(heights, gridSize, maxIterations, heightInverted, steppingForCap(maxIterations),
                                   firstRow, endRow);
}

int firstMirroredRow(int gridSize)
{
    if (gridSize < 1 || gridSize > MAX_GRID_SIZE) {
        return std::max(gridSize, 0);
    }
    fillSampleTables(gridSize);
    // Row 0 has no partner (its mirror, the window's upper edge, is not
    // sampled), nor has the middle row of an even grid, on the real axis.
    const int first = gridSize / 2 + 1;
    for (int i = first; i < gridSize; ++i) {
        if (rowTable[gridSize - i] != -rowTable[i]) {
            return gridSize;
        }
    }
    return first;
}

int heightRowsPerBand(int gridSize, int maxIterations)
{
    if (gridSize < 1 || steppingForCap(maxIterations).detectCycles) {
        return std::max(gridSize, 1);
    }
    return std::max(2, static_cast<int>(escape_kernel::BAND_SAMPLES) / gridSize);
}

std::vector<std::int64_t> escapeKernelTargets()
{
    return hwy::SupportedAndGeneratedTargets();
}

std::vector<std::int64_t> escapeKernelCompiledTargets()
{
    // Highway numbers its targets so that a lower bit is a better target.
    std::vector<std::int64_t> targets;
    for (std::int64_t left = HWY_TARGETS; left != 0; left &= left - 1) {
        targets.push_back(left & -left);
    }
    return targets;
}

#endif // HWY_ONCE
