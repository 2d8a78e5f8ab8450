// A grid the allocator refuses leaves the old one as it was, shown under a
// real address-space limit (setrlimit), which Linux applies to every
// allocation at once.
#include "computed_grid.h"
#include "input/handlers.h"
#include "memory_guard/grid_cost.h"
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
// refused by the failed allocation, with its line, the old grid stays whole,
// and the viewer keeps working.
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
    const bool kept = viewer.gridSize == 1024 && copyOf(viewer.heights) == heights &&
                      copyOf(viewer.flatCells) == mask && !viewer.meshDirty && callCount("glCallList") == 1 &&
                      callCount("glutSwapBuffers") == 1;
    setGlStandInMode(GlStandInMode::Count); // a log of the new mesh would not fit
    keyboard('1', 0, 0);                    // the same grid size needs no new memory
    const bool working =
        viewer.maxIterations == 50 && viewer.heights.count == gridEntryCount(1024) && callCount("glNewList") == 1;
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
    // A child of its own, started afresh: a heap that earlier tests left
    // with free room would serve the larger grid under the limit.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    startAt(1024, 25);
    EXPECT_EXIT(pressPlusWithoutMemory(), ::testing::ExitedWithCode(0),
                "vellacor: grid 2048 x 2048 refused: the memory was refused by the system\nkept 1 working 1");
}

} // namespace
