// Changes whose memory the system refuses although the figures had room for
// it: each says so in one line and leaves the viewer as it was, drawing.
// Its own program, since it stands in for the platform's grid memory.
#include "computed_grid.h"
#include "grid_pages_stand_in.h"
#include "input/handlers.h"
#include "viewer_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using SystemRefusal = ViewerTest;

TEST_F(SystemRefusal, EachRefusedChangeSaysSoAndKeepsTheViewerDrawing)
{
    struct Case {
        const char* name;
        unsigned char key;
        int refusedFrom; // the first grid the system refuses: 1 the heights, 2 the mask
        const char* line;
    };
    const Case cases[] = {
        {"'+' whose heights are refused", '+', 1,
         "vellacor: grid 2048 x 2048 refused: the memory was refused by the system\n"},
        {"'=' whose mask is refused", '=', 2,
         "vellacor: grid 2048 x 2048 refused: the memory was refused by the system\n"},
        {"'-' whose heights are refused", '-', 1,
         "vellacor: grid 512 x 512 refused: the memory was refused by the system\n"},
        {"'1', which takes no new grid", '1', 1, ""},
    };
    for (const Case& c : cases) {
        SetUp();
        startAt(1024, 50);
        const std::vector<std::uint16_t> heights = copyOf(viewer.heights);
        const std::uint16_t* storage = viewer.heights.values.get();
        const std::size_t held = gridPagesHeld();
        refuseGridPagesFrom(c.refusedFrom);
        ::testing::internal::CaptureStderr();
        keyboard(c.key, 0, 0);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line) << c.name;
        EXPECT_EQ(frames(), 1u) << c.name;
        if (*c.line != '\0') {
            EXPECT_EQ(viewer.gridSize, 1024) << c.name;
            EXPECT_EQ(viewer.maxIterations, 50) << c.name;
            EXPECT_EQ(viewer.heights.values.get(), storage) << c.name;
            EXPECT_TRUE(copyOf(viewer.heights) == heights) << c.name;
            EXPECT_EQ(gridPagesHeld(), held) << c.name << ": the grids taken before the refusal are given back";
            EXPECT_EQ(compilations(), 0u) << c.name;
            EXPECT_EQ(callCount("glCallList"), 1u) << c.name << ": the terrain held is drawn";
        } else {
            EXPECT_EQ(compilations(), 1u) << c.name << ": taken";
        }

        // The same key again, once the system has the memory, is taken.
        refuseGridPagesFrom(0);
        clearRecordedCalls();
        keyboard(c.key, 0, 0);
        EXPECT_EQ(compilations(), 1u) << c.name;
        EXPECT_TRUE(copyOf(viewer.heights) == plainHeights(viewer.gridSize, viewer.maxIterations, false)) << c.name;
    }
}

} // namespace
