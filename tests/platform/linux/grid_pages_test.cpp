// Grid memory: what an allocation takes, and large grids aligned to huge
// pages and writable to their last byte.
#include "platform/grid_pages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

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

} // namespace
