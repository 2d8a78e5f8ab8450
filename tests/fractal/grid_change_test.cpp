// Changing the grid: storage kept or replaced whole, sizes in a wide enough
// type, a larger grid weighed against the memory figures and refused with
// one line, and a grid the allocator refuses left as it was.
#include "computed_grid.h"
#include "fractal/grid_change.h"
#include "fractal/grid_memory.h"
#include "input/handlers.h"
#include "memory_stand_in.h"
#include "viewer_fixture.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using GridChange = ViewerTest;

TEST_F(GridChange, KeepsAGridOfTheSameSizeAndGivesAnotherSizeExactStorage)
{
    ViewerState state = computedGrid(256, 25);
    const std::uint16_t* before = state.heights.values.get();
    const std::vector<std::uint16_t> heights = copyOf(state.heights);
    ASSERT_TRUE(resizeGrids(state, 256));
    EXPECT_EQ(state.heights.values.get(), before);
    EXPECT_EQ(copyOf(state.heights), heights);
    ASSERT_TRUE(resizeGrids(state, 128));
    EXPECT_EQ(state.heights.count, gridEntryCount(128));
    EXPECT_EQ(state.flatCells.count, gridEntryCount(128));
    state.gridSize = 128;
    computeFractal(state);
    EXPECT_EQ(copyOf(state.heights), copyOf(computedGrid(128, 25).heights));
}

TEST_F(GridChange, LargestGridNeedsNoIntOverflow)
{
    EXPECT_EQ(gridEntryCount(MAX_GRID_SIZE), std::size_t{268435456});
    EXPECT_EQ(gridEntryCount(65536), std::size_t{1} << 32);
}

TEST_F(GridChange, PlusThatDoesNotFitIsRefusedWithOneLine)
{
    startAt(1024, 50);
    const std::vector<std::uint16_t> heights = copyOf(viewer.heights);
    const std::vector<std::uint8_t> mask = copyOf(viewer.flatCells);
    const std::uint16_t* storage = viewer.heights.values.get();
    MemoryFigures figures{std::uint64_t{8} << 30, gridMemoryNeed(2048) - 1, std::nullopt};
    setStandInMemoryFigures(figures);
    for (unsigned char key : {'+', '='}) {
        ::testing::internal::CaptureStderr();
        keyboard(key, 0, 0);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, gridRefusalLine(2048, gridMemoryVerdict(2048, figures))) << key;
        EXPECT_EQ(said.find("vellacor: grid 2048 x 2048 refused: it needs "), 0u) << said;
    }
    EXPECT_EQ(viewer.gridSize, 1024);
    EXPECT_EQ(viewer.maxIterations, 50);
    EXPECT_EQ(viewer.heights.values.get(), storage);
    EXPECT_TRUE(copyOf(viewer.heights) == heights);
    EXPECT_TRUE(copyOf(viewer.flatCells) == mask);
    EXPECT_FALSE(viewer.meshDirty);
    EXPECT_EQ(compilations(), 0u);
    EXPECT_EQ(callCount("glCallList"), 2u);
    EXPECT_EQ(frames(), 2u);

    // With the byte that was missing, the same key takes the grid.
    figures.cgroupRemaining = gridMemoryNeed(2048);
    setStandInMemoryFigures(figures);
    ::testing::internal::CaptureStderr();
    keyboard('+', 0, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(viewer.gridSize, 2048);
    EXPECT_EQ(compilations(), 1u);
}

TEST_F(GridChange, OnlyALargerGridIsWeighed)
{
    // No memory at all: what needs no larger grid still goes ahead.
    startAt(256, 25);
    setStandInMemoryFigures({0, 0, std::nullopt});
    ::testing::internal::CaptureStderr();
    keyboard('1', 0, 0);
    keyboard('-', 0, 0);
    keyboard('2', 0, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(viewer.gridSize, 128);
    EXPECT_EQ(viewer.maxIterations, 25);
    EXPECT_EQ(compilations(), 3u);
}

std::size_t addressSpaceInUse()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0) {
            return std::stoul(line.substr(7)) * 1024;
        }
    }
    return 0;
}

// In a child whose address space leaves no room for the doubled grid: '+' is
// refused by the failed allocation, the old grid stays whole, and the viewer
// keeps working.
void pressPlusWithoutMemory()
{
    // Figures that see no limit, so that only the allocator can refuse: the
    // last line of defence, behind the weighing of the figures.
    setStandInMemoryFigures({});
    const std::vector<std::uint16_t> heights = copyOf(viewer.heights);
    const std::vector<std::uint8_t> mask = copyOf(viewer.flatCells);
    const std::size_t limit = addressSpaceInUse() + (4u << 20);
    const rlimit cap{limit, limit};
    if (limit == 4u << 20 || setrlimit(RLIMIT_AS, &cap) != 0) {
        std::fprintf(stderr, "could not limit the address space\n");
        std::_Exit(2);
    }
    keyboard('+', 0, 0);
    const bool kept = viewer.gridSize == 1024 && copyOf(viewer.heights) == heights && copyOf(viewer.flatCells) == mask &&
                      !viewer.meshDirty && callCount("glCallList") == 1 && callCount("glutSwapBuffers") == 1;
    setGlStandInMode(GlStandInMode::Count); // a log of the new mesh would not fit
    keyboard('1', 0, 0);  // the same grid size needs no new memory
    const bool working = viewer.maxIterations == 50 && viewer.heights.count == gridEntryCount(1024) &&
                         callCount("glNewList") == 1;
    std::fprintf(stderr, "kept %d working %d\n", kept, working);
    std::_Exit(kept && working ? 0 : 1);
}

TEST_F(GridChange, PlusIsRefusedWhenTheLargerGridCannotBeAllocated)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    if (std::getenv("VELLACOR_EMULATED") != nullptr) {
        GTEST_SKIP() << "qemu-user does not apply an address-space limit to the program it runs";
    }
    startAt(1024, 25);
    EXPECT_EXIT(pressPlusWithoutMemory(), ::testing::ExitedWithCode(0), "kept 1 working 1");
}

} // namespace
