// The key commands under an allocator that runs out. For '+', '-', '1',
// '2', 'm' and 'i', each with the frame it draws, every allocation they make
// is made to fail in turn, as std::bad_alloc. No exception may leave the
// handler (in the program it would leave a toolkit callback and end in
// std::terminate), and the viewer must be left whole: the old grid and
// terrain, or the new ones, never a mix of the two.
#include "computed_grid.h"
#include "failing_allocator.h"
#include "fractal/flat_cells.h"
#include "input/handlers.h"
#include "viewer_fixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using HandlersUnderFailingAllocations = ViewerTest;

struct Settings {
    int gridSize, maxIterations, shadingMode;
    bool heightInverted;
    bool operator==(const Settings&) const = default;
};

Settings settingsNow()
{
    return {viewer.gridSize, viewer.maxIterations, viewer.shadingMode, viewer.heightInverted};
}

// The grids are the ones their settings give, the frame has been drawn, and
// the terrain was compiled exactly when what it shows changed.
void expectWhole(const Settings& before, const std::string& what)
{
    const Settings after = settingsNow();
    EXPECT_TRUE(copyOf(viewer.heights) == plainHeights(after.gridSize, after.maxIterations, after.heightInverted))
        << what;
    std::vector<std::uint8_t> mask(viewer.heights.count);
    findFlatCells(viewer.heights.values.get(), mask.data(), after.gridSize);
    EXPECT_TRUE(copyOf(viewer.flatCells) == mask) << what;
    EXPECT_FALSE(viewer.meshDirty) << what;
    EXPECT_EQ(callCount("glutSwapBuffers"), 1u) << what;
    EXPECT_EQ(callCount("glNewList"), after == before ? 0u : 1u) << what;
    EXPECT_EQ(glMisuse(), nullptr) << what;
}

TEST_F(HandlersUnderFailingAllocations, NoKeyAbortsOrLeavesAMix)
{
    struct Case {
        unsigned char key;
        int gridSize, maxIterations;
    };
    // From 1024 up, the name of the grid asked for is longer than a string
    // holds without the heap.
    for (const Case c : {Case{'+', 256, 25}, Case{'+', 1024, 25}, Case{'-', 512, 25}, Case{'1', 256, 25},
                         Case{'2', 256, 50}, Case{'m', 256, 25}, Case{'i', 256, 25}}) {
        startAt(c.gridSize, c.maxIterations);
        setGlStandInMode(GlStandInMode::Count); // a log would allocate too
        armAllocations(0);
        keyboard(c.key, 0, 0);
        const std::size_t allocations = disarmAllocations();
        for (std::size_t failing = 1; failing <= allocations + 1; ++failing) {
            startAt(c.gridSize, c.maxIterations);
            setGlStandInMode(GlStandInMode::Count);
            const Settings before = settingsNow();
            bool escaped = false;
            armAllocations(failing);
            try {
                keyboard(c.key, 0, 0);
            } catch (...) {
                escaped = true;
            }
            disarmAllocations();
            const std::string what = std::string("key ") + char(c.key) + ", allocation " + std::to_string(failing) +
                                     " of " + std::to_string(allocations) + " failing";
            EXPECT_FALSE(escaped) << what;
            expectWhole(before, what);
        }
    }
}

} // namespace
