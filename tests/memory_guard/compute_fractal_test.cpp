// Changing the grid: storage kept or replaced whole, sizes in a wide enough
// type, a larger grid weighed against the memory figures and refused with
// one line. (That a grid the allocator refuses leaves the old one as it was
// is shown under a real limit, in tests/platform/linux/.)
#include "computed_grid.h"
#include "fractal/flat_cells.h"
#include "input/handlers.h"
#include "memory_guard/compute_fractal.h"
#include "memory_guard/grid_cost.h"
#include "memory_guard/weighing.h"
#include "memory_stand_in.h"
#include "viewer_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using GridChange = ViewerTest;

TEST_F(GridChange, KeepsTheStorageOfTheSameSizeAndGivesAnotherSizeExactStorage)
{
    ViewerState state = computedGrid(256, 25);
    const std::uint16_t* before = state.heights.values.get();
    ASSERT_TRUE(computeFractal(state, 256, 50));
    EXPECT_EQ(state.heights.values.get(), before);
    EXPECT_EQ(copyOf(state.heights), copyOf(computedGrid(256, 50).heights));
    ASSERT_TRUE(computeFractal(state, 128, 50));
    EXPECT_EQ(state.heights.count, gridEntryCount(128));
    EXPECT_EQ(state.flatCells.count, gridEntryCount(128));
    EXPECT_EQ(copyOf(state.heights), copyOf(computedGrid(128, 50).heights));
}

TEST_F(GridChange, LargestGridNeedsNoIntOverflow)
{
    EXPECT_EQ(gridEntryCount(16384), std::size_t{268435456});
    if constexpr (sizeof(std::size_t) >= 8) {
        EXPECT_EQ(gridEntryCount(MAX_GRID_SIZE), std::uint64_t{1} << 32);
    } else {
        // A 32-bit size_t cannot count the largest grid's entries: it costs
        // more than such a platform's memory, and is refused before they
        // are counted.
        EXPECT_GT(gridBytes(MAX_GRID_SIZE), std::uint64_t{std::numeric_limits<std::size_t>::max()});
    }
}

constexpr std::uint64_t GiB = 1u << 30;

// Figures with `bytes` left of memory, and nothing else known.
MemoryFigures memoryLeft(std::uint64_t bytes)
{
    return {std::nullopt, bytes, std::nullopt};
}

// The viewer as a refused change must leave it: the same grids in the same
// storage, the compiled terrain still current and replayed by the frame.
class GridChangeRefused : public GridChange {
protected:
    void keepWhatIsThere()
    {
        heights = copyOf(viewer.heights);
        mask = copyOf(viewer.flatCells);
        storage = viewer.heights.values.get();
        gridSize = viewer.gridSize;
        maxIterations = viewer.maxIterations;
    }
    void expectKept(const char* what)
    {
        EXPECT_EQ(viewer.gridSize, gridSize) << what;
        EXPECT_EQ(viewer.maxIterations, maxIterations) << what;
        EXPECT_EQ(viewer.heights.values.get(), storage) << what;
        EXPECT_TRUE(copyOf(viewer.heights) == heights) << what;
        EXPECT_TRUE(copyOf(viewer.flatCells) == mask) << what;
        EXPECT_FALSE(viewer.meshDirty) << what;
        EXPECT_EQ(compilations(), 0u) << what;
    }
    std::vector<std::uint16_t> heights;
    std::vector<std::uint8_t> mask;
    const std::uint16_t* storage = nullptr;
    int gridSize = 0, maxIterations = 0;
};

// Keys that each would take more memory, each refused with its one line
// when it does not fit, and taken when it does: a grid whose storage does
// not fit; a grid whose storage fits but whose terrain then does not (the
// figures shrink as the new grids are filled); and a cap whose terrain does
// not fit, computed back in place.
TEST_F(GridChangeRefused, EachChangeThatDoesNotFitSaysSoAndKeepsTheGrid)
{
    const std::uint64_t grids2048 = gridBytes(2048) + GRID_MEMORY_MARGIN;
    struct Case {
        const char* name;
        unsigned char key;
        std::vector<MemoryFigures> refusing, taking;
        const char* line;
    };
    const Case cases[] = {
        // clang-format off
        {"'+' whose grids do not fit", '+', {memoryLeft(grids2048 - 1)}, {memoryLeft(GiB)},
         "vellacor: grid 2048 x 2048 refused: it needs "},
        {"'=' whose terrain does not fit", '=', {memoryLeft(grids2048), memoryLeft(GRID_MEMORY_MARGIN)},
         {memoryLeft(GiB)}, "vellacor: grid 2048 x 2048 refused: it needs "},
        {"'1' whose terrain does not fit", '1', {memoryLeft(GRID_MEMORY_MARGIN)}, {memoryLeft(GiB)},
         "vellacor: cap 75 refused: it needs "},
        // clang-format on
    };
    for (const Case& c : cases) {
        SetUp();
        startAt(1024, 50);
        keepWhatIsThere();
        setStandInMemoryFigureSequence(c.refusing);
        ::testing::internal::CaptureStderr();
        keyboard(c.key, 0, 0);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find(c.line), 0u) << c.name << ": " << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << c.name << ": one line";
        expectKept(c.name);
        EXPECT_EQ(callCount("glCallList"), 1u) << c.name;
        EXPECT_EQ(frames(), 1u) << c.name;

        setStandInMemoryFigureSequence(c.taking);
        ::testing::internal::CaptureStderr();
        keyboard(c.key, 0, 0);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.name;
        EXPECT_EQ(compilations(), 1u) << c.name;
        EXPECT_TRUE(copyOf(viewer.heights) == plainHeights(viewer.gridSize, viewer.maxIterations, false)) << c.name;
    }
}

// The largest grids, each refused where the memory left does not hold its
// grids, before anything is taken, and beyond the largest size whatever the
// memory: the refusal at each limit '+' can meet on its way up.
TEST_F(GridChange, EachLargeGridIsRefusedWhereItDoesNotFit)
{
    struct Case {
        int from, to;
        std::uint64_t left;
        const char* line;
    };
    const Case cases[] = {
        {16384, 32768, 2 * GiB, "vellacor: grid 32768 x 32768 refused: it needs 3096 MiB, 2048 MiB available\n"},
        {32768, 65536, 12 * GiB, "vellacor: grid 65536 x 65536 refused: it needs 12312 MiB, 12288 MiB available\n"},
        {65536, 131072, 1024 * GiB, "vellacor: grid 131072 x 131072 refused: the largest grid is 65536 x 65536\n"},
    };
    for (const Case& c : cases) {
        ViewerState state = computedGrid(128, 25);
        state.gridSize = c.from; // as far as the weighing sees, the grids of `from` are not held
        setStandInMemoryFigures(memoryLeft(c.left));
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(computeFractal(state, c.to, 25)) << c.to;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
        EXPECT_EQ(state.gridSize, c.from);
        EXPECT_EQ(state.heights.count, gridEntryCount(128)) << "nothing taken for " << c.to;
    }
}

// The terrain of a grid as the weighing counts it.
std::uint64_t terrainOf(const ViewerState& state)
{
    const FlatRuns runs = countFlatRuns(state.flatCells.values.get(), state.gridSize);
    return compiledTerrainBytes(terrainVertices(state.gridSize, runs.flatCells, runs.runs));
}

// '+' whose new terrain fits only once the old grids and the old terrain it
// frees are counted, and not a byte less.
TEST_F(GridChange, WhatAChangeFreesIsCounted)
{
    const std::uint64_t need =
        terrainOf(computedGrid(4096, 25)) + GRID_MEMORY_MARGIN - gridBytes(2048) - terrainOf(computedGrid(2048, 25));
    for (const std::uint64_t left : {need - 1, need}) {
        startAt(2048, 25);
        setStandInMemoryFigureSequence({memoryLeft(GiB), memoryLeft(left)});
        ::testing::internal::CaptureStderr();
        keyboard('+', 0, 0);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(viewer.gridSize, left == need ? 4096 : 2048) << said;
        EXPECT_EQ(said.empty(), left == need) << said;
    }
}

TEST_F(GridChange, WhatFreesMoreThanItTakesNeedsNoMemory)
{
    // '2' gives the smaller terrain of the lower cap; a grid of the same
    // size and cap takes nothing.
    startAt(1024, 50);
    setStandInMemoryFigures({0, 0, 0});
    ::testing::internal::CaptureStderr();
    keyboard('2', 0, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(viewer.maxIterations, 25);
    EXPECT_TRUE(computeFractal(viewer, 1024, 25));
}

} // namespace
