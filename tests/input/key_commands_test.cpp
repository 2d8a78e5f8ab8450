// The keyboard commands through the real handler: the effect of every key
// in both cases, the keys that only redraw, the bounds of the grid and the
// cap, the command table, and the meshDirty protocol over sequences.
#include "computed_grid.h"
#include "input/handlers.h"
#include "input/key_commands.h"
#include "viewer_fixture.h"

#include <GL/gl.h>
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

using KeyCommands = ViewerTest;

struct KeyCase {
    unsigned char key;
    int startGrid, startCap;
    int gridSize, maxIterations, shadingMode;
    bool wireframe, heightInverted, colorsInverted;
    std::size_t compilations;
};

// Each command and its other-case twin must leave the same settings, so every key appears twice
// with identical expectations. The cases start at shading mode 2 and expect 0 after one 'm', so a
// single press from that mode goes back to 0. Only 'w' and 'W' expect no compilation: the
// wireframe switch changes the polygon mode at draw time, not the terrain compiled into the list.
TEST_F(KeyCommands, EveryCommandInEveryCase)
{
    const KeyCase cases[] = {
        // clang-format off
        {'+', 128, 25, 256, 25, 2, false, false, false, 1},
        {'=', 128, 25, 256, 25, 2, false, false, false, 1},
        {'-', 256, 25, 128, 25, 2, false, false, false, 1},
        {'_', 256, 25, 128, 25, 2, false, false, false, 1},
        {'1', 128, 25, 128, 50, 2, false, false, false, 1},
        {'2', 128, 50, 128, 25, 2, false, false, false, 1},
        {'m', 128, 25, 128, 25, 0, false, false, false, 1},
        {'M', 128, 25, 128, 25, 0, false, false, false, 1},
        {'w', 128, 25, 128, 25, 2, true, false, false, 0},
        {'W', 128, 25, 128, 25, 2, true, false, false, 0},
        {'i', 128, 25, 128, 25, 2, false, true, false, 1},
        {'I', 128, 25, 128, 25, 2, false, true, false, 1},
        {'c', 128, 25, 128, 25, 2, false, false, true, 1},
        {'C', 128, 25, 128, 25, 2, false, false, true, 1},
        // clang-format on
    };
    for (const KeyCase& c : cases) {
        // The fixture runs SetUp once per TEST_F, so it is called again by hand: each key then
        // starts from a fresh viewer and an empty call record instead of the previous case's
        // leftovers.
        SetUp();
        startAt(c.startGrid, c.startCap);
        // The pointer position 17, 33 plays no part in any expectation below.
        keyboard(c.key, 17, 33);
        const std::string name = std::string("key ") + char(c.key);
        EXPECT_EQ(viewer.gridSize, c.gridSize) << name;
        EXPECT_EQ(viewer.maxIterations, c.maxIterations) << name;
        EXPECT_EQ(viewer.shadingMode, c.shadingMode) << name;
        EXPECT_EQ(viewer.wireframe, c.wireframe) << name;
        EXPECT_EQ(viewer.heightInverted, c.heightInverted) << name;
        EXPECT_EQ(viewer.colorsInverted, c.colorsInverted) << name;
        // The heights are compared against a plain recomputation for the new size, cap and flip,
        // so a key that changes the settings without recomputing, or recomputes with stale ones,
        // fails here.
        EXPECT_TRUE(copyOf(viewer.heights) == plainHeights(c.gridSize, c.maxIterations, c.heightInverted)) << name;
        // The flat-cell mask holds one entry per grid entry, so after a grid change it must have
        // been rebuilt for the new size, not kept from the old one.
        EXPECT_EQ(viewer.flatCells.count, gridEntryCount(c.gridSize)) << name;
        EXPECT_EQ(compilations(), c.compilations) << name;
        EXPECT_EQ(frames(), 1u) << name;
        EXPECT_FALSE(viewer.meshDirty) << name;
        // Only a key that turns wireframe on should set the polygon mode here; every other key
        // must leave it alone.
        EXPECT_EQ(callCount("glPolygonMode"), c.wireframe ? 1u : 0u) << name;
    }
}

// Unbound keys, including 0 and 255, and commands already at a bound must change nothing and draw
// one frame that only replays the compiled list.
TEST_F(KeyCommands, KeysWithoutEffectOnlyRedraw)
{
    struct Case {
        unsigned char key;
        int gridSize, maxIterations;
    };
    const Case cases[] = {
        // clang-format off
        {'!', 128, 25}, {'@', 128, 25}, {'"', 128, 25}, {'x', 128, 25}, {' ', 128, 25}, {0, 128, 25}, {255, 128, 25},
        {'-', 128, 25},  // already the smallest grid
        {'2', 128, 25},  // already the smallest cap
        {'1', 128, MAX_ITERATIONS},
        // clang-format on
    };
    for (const Case& c : cases) {
        SetUp();
        startAt(c.gridSize, 25);
        // Set after startAt, so the heights stay those computed for a cap of 25; only the bound
        // check of '1' reads this value.
        viewer.maxIterations = c.maxIterations; // only the bound matters here
        const std::vector<std::uint16_t> heights = copyOf(viewer.heights);
        // The storage address is kept as well as the values: a key that reallocated and refilled
        // with equal heights would still fail the pointer check.
        const std::uint16_t* storage = viewer.heights.values.get();
        keyboard(c.key, 0, 0);
        EXPECT_EQ(viewer.gridSize, c.gridSize) << int(c.key);
        EXPECT_EQ(viewer.maxIterations, c.maxIterations) << int(c.key);
        EXPECT_EQ(viewer.heights.values.get(), storage) << int(c.key);
        EXPECT_TRUE(copyOf(viewer.heights) == heights) << int(c.key);
        EXPECT_EQ(viewer.shadingMode, 2) << int(c.key);
        EXPECT_FALSE(viewer.wireframe || viewer.heightInverted || viewer.colorsInverted) << int(c.key);
        // Together with the single glCallList below, this fixed count of eight calls pins the
        // frame to a bare replay; a recompilation or an extra state call would change it.
        EXPECT_EQ(recordedNames().size(), 8u) << int(c.key);
        EXPECT_EQ(callCount("glCallList"), 1u) << int(c.key);
    }
}

TEST_F(KeyCommands, PlusStopsAtTheLargestGridSayingSo)
{
    // The grids are left small: at the bound, '+' must not even try to
    // allocate, nor weigh the memory.
    startAt(128, 25);
    viewer.gridSize = MAX_GRID_SIZE;
    // Empty figures plus the zero read count below prove that the refusal comes from the size
    // bound alone, before any memory is weighed.
    setStandInMemoryFigures({});
    ::testing::internal::CaptureStderr();
    keyboard('+', 0, 0);
    // The line names the doubled size: 2 x 65536 = 131072, and the bound itself.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "vellacor: grid 131072 x 131072 refused: the largest grid is 65536 x 65536\n");
    EXPECT_EQ(standInMemoryReads(), 0);
    EXPECT_EQ(viewer.gridSize, MAX_GRID_SIZE);
    // The heights still have the 128 grid's count, so nothing was allocated for the refused size.
    EXPECT_EQ(viewer.heights.count, gridEntryCount(128));
    EXPECT_EQ(compilations(), 0u);
    EXPECT_EQ(frames(), 1u);
}

// Walks the command table from keyCommandsBegin to keyCommandsEnd. Each entry's second key, when
// it differs from the first, must not already be in the set.
TEST_F(KeyCommands, NoKeyMatchesTwoCommands)
{
    std::set<unsigned char> seen;
    for (const KeyCommand* c = keyCommandsBegin(); c != keyCommandsEnd(); ++c) {
        seen.insert(c->key);
        if (c->otherKey != c->key) {
            EXPECT_TRUE(seen.insert(c->otherKey).second) << c->otherKey;
        }
    }
    // Fourteen distinct keys: the seven commands in both cases, matching the fourteen rows of
    // EveryCommandInEveryCase.
    EXPECT_EQ(seen.size(), 14u);
    // Escape has no entry in the table; the handler deals with it apart from the commands.
    EXPECT_EQ(findKeyCommand(ESCAPE_KEY), nullptr);
}

TEST_F(KeyCommands, ShadingCyclesAndCompilesOncePerPress)
{
    startAt(128, 25);
    // From the start mode, three presses step through these three modes in this order.
    const int expectedModes[] = {SHADE_LINEAR, SHADE_SQRT, SHADE_SQRT_FROM_CAP};
    for (std::size_t press = 0; press < 3; ++press) {
        keyboard('m', 0, 0);
        EXPECT_EQ(viewer.shadingMode, expectedModes[press]);
        // Each press compiles exactly once, so after press n the count is n + 1.
        EXPECT_EQ(compilations(), press + 1);
    }
}

TEST_F(KeyCommands, WireframeSetsFrontPolygonModeAndNeverCompiles)
{
    startAt(128, 25);
    keyboard('w', 0, 0);
    keyboard('W', 0, 0);
    const std::vector<GlCall>& calls = recordedCalls();
    std::vector<double> modes;
    for (const GlCall& call : calls) {
        if (std::strcmp(call.name, "glPolygonMode") == 0) {
            // The mode is always set for front faces only.
            EXPECT_EQ(call.args[0], double(GL_FRONT));
            modes.push_back(call.args[1]);
        }
    }
    EXPECT_EQ(modes, (std::vector<double>{GL_LINE, GL_FILL}));
    // The first recorded call of the first key is the mode change, so the frame that key draws
    // already shows it.
    EXPECT_STREQ(calls[0].name, "glPolygonMode") << "the mode is set before the frame";
    EXPECT_FALSE(viewer.wireframe);
    EXPECT_EQ(compilations(), 0u);
    EXPECT_EQ(frames(), 2u);
}

// Six events draw six frames. Only the two commands, 'm' and 'c', compile; the four camera events
// in between replay the list, giving four glCallList calls.
TEST_F(KeyCommands, CameraEventsBetweenCommandsCompileNothing)
{
    startAt(128, 25);
    keyboard('m', 0, 0);
    passiveMotion(260, 300);
    specialKey(GLUT_KEY_UP, 0, 0);
    specialKey(GLUT_KEY_LEFT, 0, 0);
    passiveMotion(200, 200);
    keyboard('c', 0, 0);
    EXPECT_EQ(compilations(), 2u);
    EXPECT_EQ(callCount("glCallList"), 4u);
    EXPECT_EQ(frames(), 6u);
}

TEST_F(KeyCommands, HeightFlipTwiceRestoresEveryHeightAndKeepsTheMask)
{
    startAt(128, 25);
    const std::vector<std::uint16_t> heights = copyOf(viewer.heights);
    const std::vector<std::uint8_t> mask = copyOf(viewer.flatCells);
    keyboard('i', 0, 0);
    EXPECT_TRUE(copyOf(viewer.heights) == plainHeights(128, 25, true));
    // The flat-cell mask does not change when the heights are flipped, only the heights do.
    EXPECT_TRUE(copyOf(viewer.flatCells) == mask);
    keyboard('I', 0, 0);
    EXPECT_FALSE(viewer.heightInverted);
    EXPECT_TRUE(copyOf(viewer.heights) == heights);
    EXPECT_TRUE(copyOf(viewer.flatCells) == mask);
    // Each flip recompiles once, whichever way it goes.
    EXPECT_EQ(compilations(), 2u);
}

TEST_F(KeyCommands, GridAndCapRoundTrips)
{
    startAt(128, 25);
    const std::vector<std::uint16_t> heights = copyOf(viewer.heights);
    keyboard('+', 0, 0);
    keyboard('-', 0, 0);
    EXPECT_EQ(viewer.gridSize, 128);
    EXPECT_TRUE(copyOf(viewer.heights) == heights);
    // After '+' then '-' the storage is back at the 128 grid's count rather than left at the 256
    // one.
    EXPECT_EQ(viewer.heights.count, gridEntryCount(128)) << "a smaller grid gives its memory back";
    keyboard('1', 0, 0);
    keyboard('2', 0, 0);
    EXPECT_EQ(viewer.maxIterations, 25);
    EXPECT_TRUE(copyOf(viewer.heights) == heights);
    // One compilation for each of the four keys, even though two of them only undo the others.
    EXPECT_EQ(compilations(), 4u);
}

TEST_F(KeyCommands, LaterComputationsFollowTheFlippedConvention)
{
    startAt(128, 25);
    keyboard('i', 0, 0);
    keyboard('1', 0, 0);
    // The flip stays in force: recomputing for the new cap still gives inverted heights.
    EXPECT_TRUE(copyOf(viewer.heights) == plainHeights(128, 50, true));
}

// The largest cap and grid as figures of their own: the tests above are
// written against the named bounds, so a wrong bound would pass them.
TEST_F(KeyCommands, LargestCapIsTheLastStepWhoseHeightsFitSixteenBits)
{
    // 65525 + 25 would not fit a 16-bit height; '1' must refuse it without
    // computing anything.
    static_assert(65525 + 25 > std::numeric_limits<std::uint16_t>::max());
    // Checked first, so a wrong bound fails before '1' runs against it.
    ASSERT_EQ(MAX_ITERATIONS, 65525);
    computeFractal(viewer, viewer.gridSize, viewer.maxIterations);
    viewer.meshDirty = false;
    // The cap is moved straight to the bound without recomputing, so only the refusal path is
    // exercised; no glNewList shows nothing was recomputed or compiled.
    viewer.maxIterations = 65525;
    keyboard('1', 0, 0);
    EXPECT_EQ(viewer.maxIterations, 65525);
    EXPECT_EQ(callCount("glNewList"), 0u);
}

TEST_F(KeyCommands, LargestGridIs65536)
{
    // Checked first: a larger bound would have '+' below compute a grid of
    // 131072 x 131072. The grids are left small, and the frame only replays
    // the list.
    ASSERT_EQ(MAX_GRID_SIZE, 65536);
    computeFractal(viewer, viewer.gridSize, viewer.maxIterations);
    viewer.meshDirty = false;
    // As above, the size is set to the bound while the heights stay those of the small grid, so
    // the count check below proves no allocation.
    viewer.gridSize = 65536;
    ::testing::internal::CaptureStderr();
    keyboard('+', 0, 0);
    // Some refusal line must be written; its exact text is checked in
    // PlusStopsAtTheLargestGridSayingSo.
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(viewer.gridSize, 65536);
    EXPECT_EQ(viewer.heights.count, gridEntryCount(128)) << "no allocation is even tried";
    EXPECT_EQ(callCount("glNewList"), 0u);
}

} // namespace
