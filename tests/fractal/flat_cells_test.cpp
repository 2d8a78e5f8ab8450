// The flat-cell mask: its figures on the default grid, its last row and
// column, each corner's part, and its rebuild after every computation.
#include "computed_grid.h"
#include "fractal/flat_cells.h"
#include "memory_guard/compute_fractal.h"
#include "state/viewer_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
std::size_t countFlat(const ViewerState& state)
{
    const auto flags = gridValues(state.flatCells);
    return static_cast<std::size_t>(std::count(flags.begin(), flags.end(), 1));
}

TEST(FlatCells, DefaultGridFigures)
{
    const ViewerState state = computedGrid(128, 25);
    std::size_t atCap = 0;
    for (std::size_t k = 0; k < state.flatCells.count; ++k) {
        ASSERT_LE(state.flatCells.values[k], 1);
        if (state.flatCells.values[k] == 1 && state.heights.values[k] == 0) {
            ++atCap;
        }
    }
    EXPECT_EQ(countFlat(state), 12306u);
    EXPECT_EQ(atCap, 2784u);
    EXPECT_EQ(state.flatCells.values[1], 1);
    EXPECT_EQ(heightAt(state, 0, 1), 24);
    EXPECT_EQ(state.flatCells.values[64 * 128 + 64], 1);
    for (int i = 0; i < 128; ++i) {
        EXPECT_EQ(state.flatCells.values[static_cast<std::size_t>(i) * 128], 0) << "column 0 is never flat, row " << i;
    }
}

TEST(FlatCells, EqualHeightsFlagAllButLastRowAndColumn)
{
    ViewerState state;
    state.gridSize = 5;
    fillGrid<std::uint16_t>(state.heights, 25, 7);
    fillGrid<std::uint8_t>(state.flatCells, 25, 1); // stale flags must not survive
    findFlatCellsOf(state);
    EXPECT_EQ(countFlat(state), 16u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(state.flatCells.values[static_cast<std::size_t>(4 * 5 + k)], 0) << "last row";
        EXPECT_EQ(state.flatCells.values[static_cast<std::size_t>(k * 5 + 4)], 0) << "last column";
    }
}

TEST(FlatCells, EachCornerCanBreakFlatness)
{
    // One 2 x 2 grid has one cell; changing any one corner makes it unflat.
    for (std::size_t corner = 0; corner < 4; ++corner) {
        ViewerState state;
        state.gridSize = 2;
        fillGrid<std::uint16_t>(state.heights, 4, 3);
        state.heights.values[corner] = 4;
        fillGrid<std::uint8_t>(state.flatCells, 4, 0);
        findFlatCellsOf(state);
        EXPECT_EQ(countFlat(state), 0u) << "corner " << corner;
    }
}

TEST(FlatCells, RebuiltAfterEveryComputation)
{
    ViewerState state = computedGrid(128, 25);
    state.gridSize = 256;
    computeFractal(state, state.gridSize, state.maxIterations);
    ASSERT_EQ(state.flatCells.count, gridEntryCount(256));
    const std::vector<std::uint8_t> mask = copyOf(state.flatCells);
    fillGrid<std::uint8_t>(state.flatCells, gridEntryCount(256), 1);
    findFlatCellsOf(state);
    EXPECT_EQ(copyOf(state.flatCells), mask);
}

// The mask is written over storage that held anything before (a new grid's
// storage is not cleared), and the flat cells and runs it returns size the
// terrain the memory guard weighs: neither may depend on the old contents.
TEST(FlatCells, StaleContentsChangeNeitherTheMaskNorItsCount)
{
    ViewerState state = computedGrid(128, 25);
    const std::vector<std::uint8_t> mask = copyOf(state.flatCells);
    const FlatRuns counted = countFlatRuns(mask.data(), 128);
    EXPECT_EQ(counted.flatCells, 12306u);
    for (const int stale : {0x00, 0x01, 0xFF, -1}) {
        for (std::size_t k = 0; k < state.flatCells.count; ++k) {
            // -1: a pattern of flags and other bytes, as freed memory holds.
            state.flatCells.values[k] = static_cast<std::uint8_t>(stale >= 0 ? stale : (k * 37 + k / 128) % 3);
        }
        const FlatRuns found = findFlatCellsOf(state);
        EXPECT_EQ(copyOf(state.flatCells), mask) << "stale " << stale;
        EXPECT_EQ(found.flatCells, counted.flatCells) << "stale " << stale;
        EXPECT_EQ(found.runs, counted.runs) << "stale " << stale;
    }
}

} // namespace
