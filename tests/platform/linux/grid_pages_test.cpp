// Grid memory: what an allocation takes, large grids aligned to huge pages
// and writable to their last byte, served when the kernel cannot populate
// them in one call, and given back whole.
#include "madvise_stand_in.h"
#include "platform/grid_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;
// The huge page of x86-64 and arm64 with 4 KiB base pages.
constexpr std::size_t HUGE_PAGE_BYTES = 2 * MiB;

TEST(GridPages, WholeHugePagesFromOneHugePageOn)
{
    struct Case {
        std::size_t bytes, taken;
    };
    for (const Case c : {Case{0, 0}, Case{49152, 49152}, Case{2 * MiB - 1, 2 * MiB - 1}, Case{2 * MiB, 2 * MiB},
                         Case{2 * MiB + 1, 4 * MiB}, Case{512 * MiB, 512 * MiB}, Case{256 * MiB + 1, 258 * MiB}}) {
        EXPECT_EQ(pagedBytes(c.bytes), c.taken) << c.bytes;
    }
}

TEST(GridPages, GridMemoryIsAlignedAndWritable)
{
    for (const std::size_t bytes : {std::size_t{3 * 128 * 128}, 3 * MiB + 5, 24 * MiB}) {
        auto* memory = static_cast<unsigned char*>(takeGridPages(bytes));
        ASSERT_NE(memory, nullptr) << bytes;
        if (bytes >= HUGE_PAGE_BYTES) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % HUGE_PAGE_BYTES, 0u) << bytes;
        }
        std::memset(memory, 0xA5, bytes);
        EXPECT_EQ(memory[bytes - 1], 0xA5);
        releaseGridPages(memory, bytes);
    }
}

// A kernel before 5.14 refuses to populate memory in one call; the memory
// is good all the same, and refusing the grid for it would refuse every
// large grid there.
TEST(GridPages, ServedWhenTheKernelCannotPopulateThem)
{
    refusePopulating(true);
    for (const std::size_t bytes : {3 * MiB + 5, 24 * MiB}) {
        auto* memory = static_cast<unsigned char*>(takeGridPages(bytes));
        ASSERT_NE(memory, nullptr) << bytes;
        std::memset(memory, 0x5A, bytes);
        EXPECT_EQ(memory[bytes - 1], 0x5A);
        releaseGridPages(memory, bytes);
    }
    EXPECT_EQ(populateRefusals(), 2) << "the stand-in was not called: the test shows nothing";
    refusePopulating(false);
}

// The bytes of [start, start + bytes) that the process has mapped, from
// /proc/self/maps.
std::size_t mappedBytesIn(std::uintptr_t start, std::size_t bytes)
{
    std::ifstream maps("/proc/self/maps");
    std::size_t mapped = 0;
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t dash = line.find('-');
        const std::uintptr_t from = std::stoull(line.substr(0, dash), nullptr, 16);
        const std::uintptr_t to = std::stoull(line.substr(dash + 1), nullptr, 16);
        const std::uintptr_t low = std::max(from, start);
        const std::uintptr_t high = std::min(to, start + bytes);
        mapped += high > low ? high - low : 0;
    }
    return mapped;
}

// Every grid change gives back the old grids: a page of them left mapped
// would leak at every key press.
TEST(GridPages, GivenBackWhole)
{
    const std::size_t bytes = 24 * MiB + 5;
    const std::size_t paged = pagedBytes(bytes);
    void* memory = takeGridPages(bytes);
    ASSERT_NE(memory, nullptr);
    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    EXPECT_EQ(mappedBytesIn(start, paged), paged);
    releaseGridPages(memory, bytes);
    EXPECT_EQ(mappedBytesIn(start, paged), 0u);
}

} // namespace
