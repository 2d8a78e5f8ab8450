// The escape-time grid, pinned at the known figures of the default grid and
// beyond: counts at the cap, sums, named samples, both conventions, and the
// plain per-sample escape count.
#include "computed_grid.h"
#include "fractal/height_field.h"
#include "fractal/kernel/escape_kernel.h"
#include "memory_guard/compute_fractal.h"
#include "state/viewer_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>
#include <string>
#include <vector>

namespace {

std::size_t countHeight(const ViewerState& state, int height)
{
    const auto heights = gridValues(state.heights);
    return static_cast<std::size_t>(std::count(heights.begin(), heights.end(), height));
}

struct GridFigures {
    int gridSize;
    int maxIterations;
    std::size_t samplesAtCap;
    long long heightSum; // -1 where no sum is pinned
};

class GridFiguresTest : public ::testing::TestWithParam<GridFigures> {};

TEST_P(GridFiguresTest, CountAtCapAndSumMatch)
{
    const GridFigures figures = GetParam();
    const ViewerState state = computedGrid(figures.gridSize, figures.maxIterations);
    ASSERT_EQ(state.heights.count, gridEntryCount(figures.gridSize));
    EXPECT_EQ(countHeight(state, 0), figures.samplesAtCap);
    if (figures.heightSum >= 0) {
        const std::span<const std::uint16_t> heights = gridValues(state.heights);
        EXPECT_EQ(std::accumulate(heights.begin(), heights.end(), 0LL), figures.heightSum);
    }
    EXPECT_TRUE(state.meshDirty);
}

INSTANTIATE_TEST_SUITE_P(KnownGrids, GridFiguresTest,
                         ::testing::Values(GridFigures{128, 25, 3092, 291711}, GridFigures{128, 50, 2912, 626869},
                                           GridFigures{256, 25, 12273, -1}));

TEST(HeightField, NamedSamplesOfTheDefaultGrid)
{
    const ViewerState state = computedGrid(128, 25);
    struct Sample {
        int row, column, height;
    };
    const Sample samples[] = {
        // clang-format off
        {0, 0, 25},    // (-2, -1.5): x = -2 counts as outside at once
        {0, 1, 24},    // |c| > 2 but inside the square, so the first step counts
        {64, 1, 0},    {64, 64, 0}, {64, 85, 0}, {64, 86, 0}, {64, 96, 0},
        {64, 97, 7},   // 35/128 escapes after 18 steps
        {64, 127, 23}, {127, 127, 24},
        // clang-format on
    };
    for (const Sample& s : samples) {
        EXPECT_EQ(heightAt(state, s.row, s.column), s.height) << "sample (" << s.row << ", " << s.column << ")";
    }
}

TEST(HeightField, OnlyColumnZeroEscapesAtOnce)
{
    for (const GridFigures& grid : {GridFigures{128, 25, 0, 0}, GridFigures{256, 75, 0, 0}}) {
        const ViewerState state = computedGrid(grid.gridSize, grid.maxIterations);
        for (int i = 0; i < grid.gridSize; ++i) {
            ASSERT_EQ(heightAt(state, i, 0), grid.maxIterations) << "row " << i;
        }
        EXPECT_EQ(countHeight(state, grid.maxIterations), static_cast<std::size_t>(grid.gridSize));
    }
}

TEST(HeightField, InvertedConventionStoresEscapeCounts)
{
    const ViewerState plain = computedGrid(128, 25);
    const ViewerState inverted = computedGrid(128, 25, true);
    for (std::size_t k = 0; k < plain.heights.count; ++k) {
        ASSERT_EQ(inverted.heights.values[k], 25 - plain.heights.values[k]) << "index " << k;
    }
}

// A computation over a record whose terrain is compiled already: both grids
// take the new size, and the terrain is marked out of date.
TEST(HeightField, RecomputationResizesBothGridsAndMarksTheTerrain)
{
    ViewerState state = computedGrid(128, 25);
    state.meshDirty = false;
    state.gridSize = 256;
    computeFractal(state, state.gridSize, state.maxIterations);
    EXPECT_EQ(state.heights.count, 256u * 256u);
    EXPECT_EQ(state.flatCells.count, 256u * 256u);
    EXPECT_TRUE(state.meshDirty);
}

TEST(HeightField, FinerGridContainsTheCoarseSamples)
{
    const ViewerState coarse = computedGrid(128, 25);
    const ViewerState fine = computedGrid(256, 25);
    for (int i = 0; i < 128; ++i) {
        for (int j = 0; j < 128; ++j) {
            ASSERT_EQ(heightAt(fine, 2 * i, 2 * j), heightAt(coarse, i, j)) << "sample (" << i << ", " << j << ")";
        }
    }
}

TEST(EscapeCount, SquareTestOnComponents)
{
    struct Case {
        double cx, cy;
        int cap, count;
    };
    const Case cases[] = {
        // clang-format off
        {-2.0, 0.0, 25, 0},         // a component equal to -2 is outside
        {2.0, 0.0, 25, 0},
        {0.0, -2.0, 25, 0},
        {-1.9, -1.9, 25, 1},        // |c| > 2, both components inside: counted
        {-0.5, 0.0, 25, 25},        // inside the cardioid: reaches the cap
        {-0.5, 0.0, 1000, 1000},
        {0.5, 0.0, 25, 4},
        // clang-format on
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapeCount(c.cx, c.cy, c.cap), c.count) << c.cx << " + " << c.cy << "i, cap " << c.cap;
    }
}

TEST(HeightField, SizesOtherThanPowersOfTwoUseRunningSums)
{
    // 3 / 100 is inexact, so the running sum drifts from -2 + 3j/100; the
    // grid must still be computed sample for sample by the plain loop.
    const ViewerState state = computedGrid(100, 25);
    double cy = -1.5;
    const double step = 3.0 / 100;
    for (int i = 0; i < 100; ++i) {
        double cx = -2.0;
        for (int j = 0; j < 100; ++j) {
            ASSERT_EQ(heightAt(state, i, j), 25 - escapeCount(cx, cy, 25));
            cx += step;
        }
        cy += step;
    }
}

// The first grid size from `from` on whose bands leave a last band of one
// row: the mask of its last cells then waits for that row alone.
int sizeWithOneRowLastBand(int from, int maxIterations)
{
    int n = from;
    while (n % heightRowsPerBand(n, maxIterations) != 1) {
        ++n;
    }
    return n;
}

// fillGrids computes large grids band by band and flags each band's cells as
// it goes, and at 1024 and 512 copies the upper half from the lower (the
// first mirrored row inside a band): heights, mask and figures must be
// those of the whole grid at once, whatever the bands' edges.
TEST(HeightField, BandsGiveTheWholeGridsHeightsMaskAndFigures)
{
    struct Case {
        int gridSize, maxIterations;
        bool heightInverted;
    };
    const Case cases[] = {{700, 25, false}, {1000, 100, true}, {sizeWithOneRowLastBand(300, 25), 25, false},
                          {1200, 0, false}, {1024, 25, false}, {512, 250, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("grid " + std::to_string(c.gridSize) + ", cap " + std::to_string(c.maxIterations));
        ASSERT_LT(heightRowsPerBand(c.gridSize, c.maxIterations), c.gridSize) << "one band only";
        const std::size_t entries = gridEntryCount(c.gridSize);
        std::vector<std::uint16_t> heights(entries, 0xBEEF);
        std::vector<std::uint8_t> mask(entries, 0xA5);
        const FlatRuns found = fillGrids(heights.data(), mask.data(), c.gridSize, c.maxIterations, c.heightInverted);
        ASSERT_EQ(heights, plainHeights(c.gridSize, c.maxIterations, c.heightInverted));
        std::vector<std::uint8_t> wholeMask(entries);
        findFlatCells(heights.data(), wholeMask.data(), c.gridSize);
        EXPECT_EQ(mask, wholeMask);
        const FlatRuns counted = countFlatRuns(wholeMask.data(), c.gridSize);
        EXPECT_EQ(found.flatCells, counted.flatCells);
        EXPECT_EQ(found.runs, counted.runs);
    }
}

// Rows are copied from their mirror images only where the running sums of
// the imaginary parts are exact opposites: at the viewer's sizes, and never
// where they drift (100, 700) or where no row has a partner (1, 2).
TEST(HeightField, MirroredRowsAreThoseWithExactlyOppositePartners)
{
    struct Case {
        int gridSize, firstMirrored;
    };
    const Case cases[] = {{128, 65}, {4096, 2049}, {3, 2}, {1, 1}, {2, 2}, {100, 100}, {700, 700}};
    for (const Case& c : cases) {
        EXPECT_EQ(firstMirroredRow(c.gridSize), c.firstMirrored) << "grid " << c.gridSize;
    }
}

} // namespace
