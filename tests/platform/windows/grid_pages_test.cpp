// Grid memory on Windows: what an allocation takes, large grids writable to
// their last byte and given back whole, and a grid beyond what the system
// can commit refused at once.
#include "platform/grid_pages.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>
#include <cstring>

namespace {

constexpr std::size_t KiB = std::size_t{1} << 10;
constexpr std::size_t MiB = std::size_t{1} << 20;

TEST(GridPages, WholePagesFromTheLargeGridSizeOn)
{
    struct Case {
        std::size_t bytes, taken;
    };
    for (const Case c :
         {Case{0, 0}, Case{49152, 49152}, Case{2 * MiB - 1, 2 * MiB - 1}, Case{2 * MiB, 2 * MiB},
          Case{2 * MiB + 1, 2 * MiB + 4 * KiB}, Case{3 * MiB + 5, 3 * MiB + 4 * KiB}, Case{512 * MiB, 512 * MiB}}) {
        EXPECT_EQ(pagedBytes(c.bytes), c.taken) << c.bytes;
    }
}

TEST(GridPages, GridMemoryIsWritableAndGivenBackWhole)
{
    for (const std::size_t bytes : {std::size_t{3 * 128 * 128}, 3 * MiB + 5, 24 * MiB}) {
        auto* memory = static_cast<unsigned char*>(takeGridPages(bytes));
        ASSERT_NE(memory, nullptr) << bytes;
        std::memset(memory, 0xA5, bytes);
        EXPECT_EQ(memory[bytes - 1], 0xA5);
        releaseGridPages(memory, bytes);
        if (bytes >= 2 * MiB) {
            // The whole range is free again, not only decommitted.
            MEMORY_BASIC_INFORMATION region{};
            ASSERT_NE(VirtualQuery(memory, &region, sizeof region), 0u);
            EXPECT_EQ(region.State, DWORD{MEM_FREE}) << bytes;
        }
    }
}

TEST(GridPages, AGridBeyondTheCommitLimitIsRefused)
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    const std::size_t bytes = static_cast<std::size_t>(status.ullTotalPageFile) * 2;
    void* memory = takeGridPages(bytes);
    EXPECT_EQ(memory, nullptr);
    releaseGridPages(memory, bytes);
}

} // namespace
