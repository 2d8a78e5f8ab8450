// What a grid change costs: the verdict over given figures, the terrain's
// vertices against what the mesh really emits, the estimate against what
// Mesa was measured to keep, and the refusal line.
#include "computed_grid.h"
#include "fractal/flat_cells.h"
#include "gl_stand_in.h"
#include "memory_guard/grid_cost.h"
#include "memory_guard/weighing.h"
#include "render/terrain_mesh.h"
#include "state/viewer_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

constexpr std::uint64_t MiB = 1u << 20;
constexpr std::uint64_t GiB = 1u << 30;

TEST(GridMemory, VerdictTable)
{
    // A MemoryNeed pairs what a change takes with what it frees; this one takes the 2048 grids and
    // frees nothing.
    const MemoryNeed grids2048{gridBytes(2048), 0};
    // The smallest memory figure that fits: the grids plus GRID_MEMORY_MARGIN, so "exactly the
    // need fits" and "one byte short" pin the boundary from both sides.
    const std::uint64_t need = gridBytes(2048) + GRID_MEMORY_MARGIN;
    // The address-space figure is weighed against its own, separate margin, with cases one byte
    // below and exactly at it.
    const std::uint64_t addressNeed = gridBytes(2048) + ADDRESS_SPACE_MARGIN;
    struct Case {
        const char* name;
        MemoryNeed need;
        MemoryFigures figures;
        bool fits, addressSpace;
        // The figure the verdict reports: the smaller known memory figure (5 MiB below a 1 GiB
        // cgroup gives 5 MiB), the address-space figure when that refuses, and nullopt when
        // nothing is known.
        std::optional<std::uint64_t> available;
    };
    const Case cases[] = {
        // clang-format off
        {"plenty of memory, no cgroup limit", grids2048, {8 * GiB, std::nullopt, std::nullopt}, true, false, 8 * GiB},
        {"a small cgroup refuses", grids2048, {8 * GiB, 10 * MiB, std::nullopt}, false, false, 10 * MiB},
        {"a busy system refuses below its cgroup", grids2048, {5 * MiB, GiB, std::nullopt}, false, false, 5 * MiB},
        {"exactly the need fits", grids2048, {need, std::nullopt, std::nullopt}, true, false, need},
        {"one byte short", grids2048, {std::nullopt, need - 1, std::nullopt}, false, false, need - 1},
        {"nothing known: no limit to keep to", grids2048, {}, true, false, std::nullopt},
        {"the address space refuses", grids2048, {8 * GiB, std::nullopt, addressNeed - 1}, false, true,
         addressNeed - 1},
        {"the address space just fits", grids2048, {8 * GiB, std::nullopt, addressNeed}, true, false, 8 * GiB},
        {"what frees more than it takes fits anywhere", {gridBytes(1024), gridBytes(2048)}, {0, 0, 0}, true, false,
         0},
        {"what frees part of what it takes", {gridBytes(2048), gridBytes(1024)},
         {gridBytes(2048) - gridBytes(1024) + GRID_MEMORY_MARGIN, std::nullopt, std::nullopt}, true, false,
         gridBytes(2048) - gridBytes(1024) + GRID_MEMORY_MARGIN},
        // clang-format on
    };
    for (const Case& c : cases) {
        // Each case checks all three outputs, so a change that picks the wrong figure still fails
        // even when fits comes out right.
        const MemoryVerdict verdict = memoryVerdict(c.need, c.figures);
        EXPECT_EQ(verdict.fits, c.fits) << c.name;
        EXPECT_EQ(verdict.addressSpace, c.addressSpace) << c.name;
        EXPECT_EQ(verdict.available, c.available) << c.name;
    }
}

TEST(GridMemory, SizesInSixtyFourBits)
{
    // 128 x 128 entries at 3 bytes each is 49152; at 16384 the same rule gives 805306368.
    EXPECT_EQ(gridBytes(128), 49152u);
    EXPECT_EQ(gridBytes(16384), 805306368u) << "768 MiB";
    // 12 GiB is beyond 32 bits, so the sizes must be computed in 64-bit arithmetic.
    EXPECT_EQ(gridBytes(MAX_GRID_SIZE), 12ull << 30);
    // With no flat cells the count is 2 x 65536 x 65535 vertices, also beyond 32 bits.
    EXPECT_EQ(terrainVertices(MAX_GRID_SIZE, 0, 0), 2ull * 65536 * 65535);
    EXPECT_EQ(compiledTerrainBytes(terrainVertices(MAX_GRID_SIZE, 0, 0)), 33ull * 2 * 65536 * 65535);
}

// The formula gives the vertices drawTerrain really emits, for grids whose
// runs start at column 0, end at the last column and lie side by side.
TEST(GridMemory, TerrainVerticesAreTheMeshEmitted)
{
    for (auto [gridSize, maxIterations] : {std::pair{128, 25}, std::pair{256, 75}, std::pair{512, 1000}}) {
        const ViewerState state = computedGrid(gridSize, maxIterations);
        const FlatRuns runs = countFlatRuns(state.flatCells.values.get(), state.gridSize);
        // Count mode tallies the calls without logging each one, so the larger meshes stay cheap;
        // Record is restored after each grid.
        setGlStandInMode(GlStandInMode::Count);
        clearRecordedCalls();
        drawTerrain(state, SHADE_LINEAR, false);
        EXPECT_EQ(terrainVertices(gridSize, runs.flatCells, runs.runs), callCount("glVertex3f"))
            << gridSize << ", cap " << maxIterations;
        setGlStandInMode(GlStandInMode::Record);
    }
    const ViewerState defaults = computedGrid(128, 25);
    const FlatRuns runs = countFlatRuns(defaults.flatCells.values.get(), defaults.gridSize);
    // The default grid's 12306 flat cells in 991 runs give 13846 vertices, fixed here so a change
    // to the formula or the runs shows up.
    EXPECT_EQ(runs.flatCells, 12306u);
    EXPECT_EQ(runs.runs, 991u);
    EXPECT_EQ(terrainVertices(128, runs.flatCells, runs.runs), 13846u);
}

// What Mesa (llvmpipe) kept of the compiled terrain, resident, on Debian 12
// and 13 for '+' from 128 up at caps 25, 1000 and 2000: the estimate is never
// below it by more than the margin, nor far above it.
TEST(GridMemory, TerrainEstimateAgainstWhatMesaKept)
{
    struct Measured {
        int gridSize;
        std::uint64_t vertices;
        std::uint64_t keptMiB;
    };
    for (const Measured m : {Measured{4096, 1922054, 70}, Measured{8192, 4983866, 167}, Measured{8192, 7414150, 237},
                             Measured{16384, 12548514, 386}, Measured{16384, 22518822, 632}}) {
        const std::uint64_t estimate = compiledTerrainBytes(m.vertices);
        // The estimate plus the margin must cover what was measured, and the estimate alone may
        // exceed it by at most a quarter.
        EXPECT_GE(estimate + GRID_MEMORY_MARGIN, m.keptMiB * MiB) << m.gridSize << ", " << m.vertices;
        EXPECT_LE(estimate, m.keptMiB * MiB * 5 / 4) << m.gridSize << ", " << m.vertices << ": far above";
    }
}

TEST(GridMemory, RefusalLineNamesWhatWasAskedNeedAndAvailable)
{
    // The need of 300 MiB + 1 byte is printed as 301 MiB, rounded up, while 120.5 MiB available is
    // printed as 120, rounded down.
    const MemoryVerdict memory{false, 300 * MiB + 1, 120 * MiB + MiB / 2, false};
    EXPECT_EQ(refusalLine(gridAsked(4096), memory),
              "vellacor: grid 4096 x 4096 refused: it needs 301 MiB, 120 MiB available\n");
    // When addressSpace is set, the line says "of address space" after the available figure.
    const MemoryVerdict addressSpace{false, 64 * MiB, 20 * MiB, true};
    EXPECT_EQ(refusalLine(capAsked(1025), addressSpace),
              "vellacor: cap 1025 refused: it needs 64 MiB, 20 MiB of address space available\n");
}

} // namespace
