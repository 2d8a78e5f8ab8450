// Keyboard commands through the real handler: the effect of every key in
// both cases, the keys that only redraw, the bounds, the meshDirty protocol
// over sequences, Escape, and a '+' refused for lack of memory.
#include "computed_grid.h"
#include "fractal/height_field.h"
#include "input/camera.h"
#include "input/handlers.h"
#include "input/key_commands.h"
#include "recorded_geometry.h"
#include "render/display.h"
#include "fractal/grid_memory.h"
#include "memory_stand_in.h"
#include "viewer_fixture.h"

#include <GL/gl.h>
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// Fixture for the keyboard tests: startAt gives each test a computed grid whose terrain is already
// compiled, and compilations() and frames() count only what the test's own events draw.
class Keyboard : public ViewerTest {
protected:
    // A computed grid whose terrain has been compiled by a first frame.
    void startAt(int gridSize, int maxIterations)
    {
        viewer.gridSize = gridSize;
        viewer.maxIterations = maxIterations;
        // Computes the heights and flat cells for the size and cap just stored.
        computeFractal(viewer);
        // The first frame compiles the terrain. Recording is paused around it and then cleared, so
        // that compilation and its buffer swap do not count towards a test's totals.
        pauseRecording(true);
        display();
        pauseRecording(false);
        clearRecordedCalls();
    }

    // One glNewList per compilation of the terrain list.
    std::size_t compilations() const { return callCount("glNewList"); }
    // One glutSwapBuffers per frame drawn.
    std::size_t frames() const { return callCount("glutSwapBuffers"); }
};

// Reference heights from computeHeightsPlain in a fresh vector of gridEntryCount entries,
// independent of the viewer's own storage and of how the viewer computes its heights.
std::vector<std::uint16_t> plainHeights(int gridSize, int maxIterations, bool heightInverted)
{
    std::vector<std::uint16_t> heights(gridEntryCount(gridSize));
    computeHeightsPlain(heights.data(), gridSize, maxIterations, heightInverted);
    return heights;
}

// One row per key: the start size and cap, the settings expected afterwards, and the glNewList
// count of the one frame the key draws.
struct KeyCase {
    unsigned char key;
    int startGrid, startCap;
    int gridSize, maxIterations, shadingMode;
    bool wireframe, heightInverted, colorsInverted;
    std::size_t compilations;
};

// Every command in both of its cases. Each must give the same settings, heights that match a plain
// recomputation, a mask sized for the new grid, one frame, and a cleared meshDirty. Only 'w' and
// 'W' compile nothing.
TEST_F(Keyboard, EveryCommandInEveryCase)
{
    const KeyCase cases[] = {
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
    };
    for (const KeyCase& c : cases) {
        // Called again by hand, because the fixture's automatic SetUp runs only once per TEST_F
        // and each case needs a fresh viewer and an empty record.
        SetUp();
        startAt(c.startGrid, c.startCap);
        keyboard(c.key, 17, 33);
        const std::string name = std::string("key ") + char(c.key);
        EXPECT_EQ(viewer.gridSize, c.gridSize) << name;
        EXPECT_EQ(viewer.maxIterations, c.maxIterations) << name;
        EXPECT_EQ(viewer.shadingMode, c.shadingMode) << name;
        EXPECT_EQ(viewer.wireframe, c.wireframe) << name;
        EXPECT_EQ(viewer.heightInverted, c.heightInverted) << name;
        EXPECT_EQ(viewer.colorsInverted, c.colorsInverted) << name;
        // Heights equal to a plain recomputation with the expected size, cap and flip show that
        // the key recomputed with its new settings.
        EXPECT_TRUE(copyOf(viewer.heights) == plainHeights(c.gridSize, c.maxIterations, c.heightInverted)) << name;
        EXPECT_EQ(viewer.flatCells.count, gridEntryCount(c.gridSize)) << name;
        EXPECT_EQ(compilations(), c.compilations) << name;
        EXPECT_EQ(frames(), 1u) << name;
        EXPECT_FALSE(viewer.meshDirty) << name;
        EXPECT_EQ(callCount("glPolygonMode"), c.wireframe ? 1u : 0u) << name;
    }
}

// Unbound keys, including 0 and 255, and commands already at their bound leave every setting and
// the height storage itself untouched, and draw a frame that only replays the list.
TEST_F(Keyboard, KeysWithoutEffectOnlyRedraw)
{
    struct Case {
        unsigned char key;
        int gridSize, maxIterations;
    };
    const Case cases[] = {
        {'!', 128, 25}, {'@', 128, 25}, {'"', 128, 25}, {'x', 128, 25}, {' ', 128, 25}, {0, 128, 25}, {255, 128, 25},
        {'-', 128, 25},  // already the smallest grid
        {'2', 128, 25},  // already the smallest cap
        {'1', 128, MAX_ITERATIONS},
    };
    for (const Case& c : cases) {
        SetUp();
        startAt(c.gridSize, 25);
        // Only the bound check of '1' reads the cap; the heights stay those computed for 25.
        viewer.maxIterations = c.maxIterations; // only the bound matters here
        const std::vector<std::uint16_t> heights = copyOf(viewer.heights);
        // A pointer check as well as a value check: a reallocation with equal contents would still
        // be caught.
        const std::uint16_t* storage = viewer.heights.values.get();
        keyboard(c.key, 0, 0);
        EXPECT_EQ(viewer.gridSize, c.gridSize) << int(c.key);
        EXPECT_EQ(viewer.maxIterations, c.maxIterations) << int(c.key);
        EXPECT_EQ(viewer.heights.values.get(), storage) << int(c.key);
        EXPECT_TRUE(copyOf(viewer.heights) == heights) << int(c.key);
        EXPECT_EQ(viewer.shadingMode, 2) << int(c.key);
        EXPECT_FALSE(viewer.wireframe || viewer.heightInverted || viewer.colorsInverted) << int(c.key);
        // Eight calls, one of them glCallList: a bare replay frame, with no compilation and no
        // extra state change.
        EXPECT_EQ(recordedNames().size(), 8u) << int(c.key);
        EXPECT_EQ(callCount("glCallList"), 1u) << int(c.key);
    }
}

// '+' at MAX_GRID_SIZE keeps the size and draws one replay frame without compiling.
TEST_F(Keyboard, PlusStopsAtTheLargestGrid)
{
    // The grids are left small: at the bound, '+' must not even try to allocate.
    startAt(128, 25);
    viewer.gridSize = MAX_GRID_SIZE;
    keyboard('+', 0, 0);
    EXPECT_EQ(viewer.gridSize, MAX_GRID_SIZE);
    // Still the 128 grid's count: nothing was allocated for the doubled size.
    EXPECT_EQ(viewer.heights.count, gridEntryCount(128));
    EXPECT_EQ(compilations(), 0u);
    EXPECT_EQ(frames(), 1u);
}

TEST_F(Keyboard, NoKeyMatchesTwoCommands)
{
    std::set<unsigned char> seen;
    // Each entry's second key, when it differs from the first, must not already be in the set.
    for (const KeyCommand* c = keyCommandsBegin(); c != keyCommandsEnd(); ++c) {
        seen.insert(c->key);
        if (c->otherKey != c->key) {
            EXPECT_TRUE(seen.insert(c->otherKey).second) << c->otherKey;
        }
    }
    // Fourteen keys: seven commands in two cases each. Escape has no entry; the handler deals with
    // it apart from the table.
    EXPECT_EQ(seen.size(), 14u);
    EXPECT_EQ(findKeyCommand(ESCAPE_KEY), nullptr);
}

TEST_F(Keyboard, ShadingCyclesAndCompilesOncePerPress)
{
    startAt(128, 25);
    const int expectedModes[] = {SHADE_LINEAR, SHADE_SQRT, SHADE_SQRT_FROM_CAP};
    for (std::size_t press = 0; press < 3; ++press) {
        keyboard('m', 0, 0);
        EXPECT_EQ(viewer.shadingMode, expectedModes[press]);
        // One compilation per press: n + 1 after press n.
        EXPECT_EQ(compilations(), press + 1);
    }
}

TEST_F(Keyboard, WireframeSetsFrontPolygonModeAndNeverCompiles)
{
    startAt(128, 25);
    keyboard('w', 0, 0);
    keyboard('W', 0, 0);
    const std::vector<GlCall>& calls = recordedCalls();
    std::vector<double> modes;
    for (const GlCall& call : calls) {
        if (std::strcmp(call.name, "glPolygonMode") == 0) {
            EXPECT_EQ(call.args[0], double(GL_FRONT));
            modes.push_back(call.args[1]);
        }
    }
    EXPECT_EQ(modes, (std::vector<double>{GL_LINE, GL_FILL}));
    // The mode is the first call, made before the frame that shows it.
    EXPECT_STREQ(calls[0].name, "glPolygonMode") << "the mode is set before the frame";
    EXPECT_FALSE(viewer.wireframe);
    EXPECT_EQ(compilations(), 0u);
    EXPECT_EQ(frames(), 2u);
}

// Six events give six frames. Only 'm' and 'c' compile; the four camera events replay the list,
// hence four glCallList calls.
TEST_F(Keyboard, CameraEventsBetweenCommandsCompileNothing)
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

TEST_F(Keyboard, HeightFlipTwiceRestoresEveryHeightAndKeepsTheMask)
{
    startAt(128, 25);
    const std::vector<std::uint16_t> heights = copyOf(viewer.heights);
    const std::vector<std::uint8_t> mask = copyOf(viewer.flatCells);
    keyboard('i', 0, 0);
    EXPECT_TRUE(copyOf(viewer.heights) == plainHeights(128, 25, true));
    // The flat-cell mask is the same for flipped heights.
    EXPECT_TRUE(copyOf(viewer.flatCells) == mask);
    keyboard('I', 0, 0);
    EXPECT_FALSE(viewer.heightInverted);
    EXPECT_TRUE(copyOf(viewer.heights) == heights);
    EXPECT_TRUE(copyOf(viewer.flatCells) == mask);
    EXPECT_EQ(compilations(), 2u);
}

TEST_F(Keyboard, GridAndCapRoundTrips)
{
    startAt(128, 25);
    const std::vector<std::uint16_t> heights = copyOf(viewer.heights);
    keyboard('+', 0, 0);
    keyboard('-', 0, 0);
    EXPECT_EQ(viewer.gridSize, 128);
    EXPECT_TRUE(copyOf(viewer.heights) == heights);
    // After '+' then '-' the storage shrinks back to the 128 grid's count.
    EXPECT_EQ(viewer.heights.count, gridEntryCount(128)) << "a smaller grid gives its memory back";
    keyboard('1', 0, 0);
    keyboard('2', 0, 0);
    EXPECT_EQ(viewer.maxIterations, 25);
    EXPECT_TRUE(copyOf(viewer.heights) == heights);
    EXPECT_EQ(compilations(), 4u);
}

TEST_F(Keyboard, LaterComputationsFollowTheFlippedConvention)
{
    startAt(128, 25);
    keyboard('i', 0, 0);
    keyboard('1', 0, 0);
    EXPECT_TRUE(copyOf(viewer.heights) == plainHeights(128, 50, true));
}

// Registered with atexit inside the death-test child, so it runs when the child exits. It prints
// the frame count for EXPECT_EXIT to match against.
void reportFrames()
{
    std::fprintf(stderr, "frames drawn: %zu\n", callCount("glutSwapBuffers"));
}

TEST_F(Keyboard, EscapeExitsWithStatusZeroWithoutAFrame)
{
    startAt(128, 25);
    // Runs in a child process: the exit status must be 0, and the printed count "frames drawn: 0"
    // shows Escape ended the process without drawing.
    EXPECT_EXIT(
        {
            std::atexit(reportFrames);
            keyboard(ESCAPE_KEY, 0, 0);
        },
        ::testing::ExitedWithCode(0), "frames drawn: 0");
}

using KeyboardWithFixedMemory = Keyboard;

// The cgroup figure is set one byte below what a 2048 grid needs, so doubling from 1024 is refused
// on memory, not on the size bound.
TEST_F(KeyboardWithFixedMemory, PlusThatDoesNotFitIsRefusedWithOneLine)
{
    startAt(1024, 50);
    const std::vector<std::uint16_t> heights = copyOf(viewer.heights);
    const std::vector<std::uint8_t> mask = copyOf(viewer.flatCells);
    const std::uint16_t* storage = viewer.heights.values.get();
    MemoryFigures figures{std::uint64_t{8} << 30, gridMemoryNeed(2048) - 1};
    setStandInMemoryFigures(figures);
    // Both keys of the command are refused with the same single line.
    for (unsigned char key : {'+', '='}) {
        ::testing::internal::CaptureStderr();
        keyboard(key, 0, 0);
        const std::string said = ::testing::internal::GetCapturedStderr();
        // The line must be exactly what gridRefusalLine gives for this size and verdict, and must
        // start with the fixed prefix.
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
    // Each refusal still draws a frame that replays the old list: two replays, two frames, no
    // compilation.
    EXPECT_EQ(callCount("glCallList"), 2u);
    EXPECT_EQ(frames(), 2u);

    // With the byte that was missing, the same key takes the grid.
    figures.cgroupRemaining = gridMemoryNeed(2048);
    // With exactly the needed amount the same key goes ahead. A need of N is refused at N - 1
    // remaining and accepted at N, so equality counts as fitting.
    setStandInMemoryFigures(figures);
    ::testing::internal::CaptureStderr();
    keyboard('+', 0, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(viewer.gridSize, 2048);
    EXPECT_EQ(compilations(), 1u);
}

TEST_F(KeyboardWithFixedMemory, OnlyALargerGridIsWeighed)
{
    // No memory at all: what needs no larger grid still goes ahead.
    startAt(256, 25);
    // Zero figures: '1' keeps the size, '-' shrinks it from 256 to 128, and '2' keeps it again.
    // None of them is weighed, so nothing is written and all three compile.
    setStandInMemoryFigures({0, 0});
    ::testing::internal::CaptureStderr();
    keyboard('1', 0, 0);
    keyboard('-', 0, 0);
    keyboard('2', 0, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(viewer.gridSize, 128);
    EXPECT_EQ(viewer.maxIterations, 25);
    EXPECT_EQ(compilations(), 3u);
}

// Reads the VmSize line of /proc/self/status. The value after the seven characters of "VmSize:" is
// in kB, so it is multiplied by 1024; stoul skips the leading blanks and stops at the unit.
// Returns 0 when no such line is read.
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
    // Allows only 4 MiB (4 << 20 bytes) more than the process uses now.
    const std::size_t limit = addressSpaceInUse() + (4u << 20);
    const rlimit cap{limit, limit};
    // A limit of exactly 4 MiB means no VmSize line was found. Either that or a failed setrlimit
    // ends the child with status 2, so the test fails rather than running without a cap.
    if (limit == 4u << 20 || setrlimit(RLIMIT_AS, &cap) != 0) {
        std::fprintf(stderr, "could not limit the address space\n");
        // _Exit ends the child at once, without running atexit handlers or destructors.
        std::_Exit(2);
    }
    // The doubled grid needs more than the headroom left under the cap, so its allocation is what
    // fails.
    keyboard('+', 0, 0);
    // Kept means the size is still 1024, the heights and mask are unchanged, and the one frame
    // drawn only replayed the list.
    const bool kept = viewer.gridSize == 1024 && copyOf(viewer.heights) == heights && copyOf(viewer.flatCells) == mask &&
                      !viewer.meshDirty && callCount("glCallList") == 1 && callCount("glutSwapBuffers") == 1;
    pauseRecording(true); // the recorder's own log of the new mesh would not fit
    keyboard('1', 0, 0);  // the same grid size needs no new memory
    // Working means the cap went to 50, the count is still the 1024 grid's, and the mesh was
    // compiled once.
    const bool working = viewer.maxIterations == 50 && viewer.heights.count == gridEntryCount(1024) &&
                         callCount("glNewList") == 1;
    // Printed for EXPECT_EXIT to match "kept 1 working 1".
    std::fprintf(stderr, "kept %d working %d\n", kept, working);
    // Status 0 only when both checks hold.
    std::_Exit(kept && working ? 0 : 1);
}

TEST_F(Keyboard, PlusIsRefusedWhenTheLargerGridCannotBeAllocated)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    if (std::getenv("VELLACOR_EMULATED") != nullptr) {
        GTEST_SKIP() << "qemu-user does not apply an address-space limit to the program it runs";
    }
    // Starting at 1024 with a cap of 25 is what the kept and working checks in the child expect.
    startAt(1024, 25);
    // The address-space cap is applied inside the death-test child, so it never limits the test
    // process itself.
    EXPECT_EXIT(pressPlusWithoutMemory(), ::testing::ExitedWithCode(0), "kept 1 working 1");
}

} // namespace
