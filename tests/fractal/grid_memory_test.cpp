// What a grid costs: the verdict over given figures, the estimate against
// what Mesa was measured to keep, and the refusal line.
#include "fractal/grid_memory.h"
#include "state/viewer_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

// Both units are 64-bit, so products such as 8 * GiB or 23 * GiB stay exact instead of overflowing
// 32-bit arithmetic.
constexpr std::uint64_t MiB = 1u << 20;
constexpr std::uint64_t GiB = 1u << 30;

TEST(GridMemory, VerdictTable)
{
    // The boundary cases hang on this need: available memory equal to it fits, and one byte less
    // is refused.
    const std::uint64_t need2048 = gridMemoryNeed(2048);
    struct Case {
        const char* name;
        int gridSize;
        MemoryFigures figures;
        bool fits;
        std::optional<std::uint64_t> available;
    };
    // Available is the smaller of the known system and cgroup figures: 8 GiB with a 100 MiB cgroup
    // gives 100 MiB, and 50 MiB free under a 1 GiB cgroup gives 50 MiB. With neither known, it
    // stays empty and even MAX_GRID_SIZE fits.
    const Case cases[] = {
        {"plenty of memory, no cgroup limit", 2048, {8 * GiB, std::nullopt, std::nullopt}, true, 8 * GiB},
        {"a small cgroup refuses", 2048, {8 * GiB, 100 * MiB, std::nullopt}, false, 100 * MiB},
        {"a busy system refuses below its cgroup", 2048, {50 * MiB, GiB, std::nullopt}, false, 50 * MiB},
        {"exactly the need fits", 2048, {need2048, std::nullopt, std::nullopt}, true, need2048},
        {"one byte short", 2048, {std::nullopt, need2048 - 1, std::nullopt}, false, need2048 - 1},
        {"nothing known: no limit to keep to", MAX_GRID_SIZE, {std::nullopt, std::nullopt, std::nullopt}, true, std::nullopt},
        {"the largest grid on this kind of machine", MAX_GRID_SIZE, {23 * GiB, std::nullopt, std::nullopt}, true, 23 * GiB},
        {"the largest grid in a few hundred MiB", MAX_GRID_SIZE, {23 * GiB, 300 * MiB, std::nullopt}, false, 300 * MiB},
    };
    for (const Case& c : cases) {
        const GridMemoryVerdict verdict = gridMemoryVerdict(c.gridSize, c.figures);
        EXPECT_EQ(verdict.fits, c.fits) << c.name;
        // The need is reported whether the grid fits or not.
        EXPECT_EQ(verdict.needed, gridMemoryNeed(c.gridSize)) << c.name;
        EXPECT_EQ(verdict.available, c.available) << c.name;
    }
}

TEST(GridMemory, NeedCoversTheGridsAndWhatMesaKeptOfTheTerrain)
{
    // Three bytes per entry, two of height and one of mask: 128 * 128 * 3 = 49152.
    EXPECT_EQ(gridBytes(128), 49152u);
    EXPECT_EQ(gridBytes(MAX_GRID_SIZE), 805306368u) << "768 MiB, in 64 bits";
    // Bytes Mesa 22.3 (llvmpipe) kept for the compiled terrain: the heap
    // in use after the list was closed less before it was opened, the
    // larger of caps 25 and 2000.
    struct Measured {
        int gridSize;
        std::uint64_t bytes;
    };
    for (const Measured m : {Measured{1024, 7681440}, Measured{2048, 23582592}, Measured{4096, 69857360},
                             Measured{8192, 205756560}, Measured{16384, 621509952}}) {
        // The estimate must lie between two and three times each measured amount, at every size
        // from 1024 to 16384.
        EXPECT_GE(compiledTerrainBytes(m.gridSize), 2 * m.bytes) << m.gridSize;
        EXPECT_LE(compiledTerrainBytes(m.gridSize), 3 * m.bytes) << m.gridSize << ": far above what is kept";
    }
    EXPECT_EQ(gridMemoryNeed(2048), gridBytes(2048) + compiledTerrainBytes(2048) + GRID_MEMORY_MARGIN);
}

TEST(GridMemory, RefusalLineNamesSizeNeedAndAvailable)
{
    // The line rounds the need up and the available figure down: 300 MiB plus one byte prints as
    // 301, and 120.5 MiB prints as 120.
    const GridMemoryVerdict verdict{false, 300 * MiB + 1, 120 * MiB + MiB / 2};
    EXPECT_EQ(gridRefusalLine(4096, verdict), "vellacor: grid 4096 x 4096 refused: it needs 301 MiB, 120 MiB available\n");
}

} // namespace
