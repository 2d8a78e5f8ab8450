// Grid memory: what an allocation takes, and large grids aligned to huge
// pages and writable to their last byte.
#include "platform/page_memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

// Below a huge page a size is taken as asked. From 2 MiB on it is rounded up to whole huge pages,
// so 2 MiB + 1 takes 4 MiB and 256 MiB + 1 takes 258 MiB.
TEST(PageMemory, WholeHugePagesFromOneHugePageOn)
{
    struct Case {
        std::size_t bytes, taken;
    };
    for (const Case c : {Case{0, 0}, Case{49152, 49152}, Case{2 * MiB - 1, 2 * MiB - 1}, Case{2 * MiB, 2 * MiB},
                         Case{2 * MiB + 1, 4 * MiB}, Case{512 * MiB, 512 * MiB}, Case{256 * MiB + 1, 258 * MiB}}) {
        EXPECT_EQ(pagedBytes(c.bytes), c.taken) << c.bytes;
    }
}

TEST(PageMemory, GridMemoryIsAlignedAndWritable)
{
    // One size under a huge page, one that is not a multiple of it, and one exact multiple.
    for (const std::size_t bytes : {std::size_t{3 * 128 * 128}, 3 * MiB + 5, 24 * MiB}) {
        auto* memory = static_cast<unsigned char*>(takeGridMemory(bytes));
        ASSERT_NE(memory, nullptr) << bytes;
        // Alignment is asked only of grids of a huge page or more.
        if (bytes >= HUGE_PAGE_BYTES) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % HUGE_PAGE_BYTES, 0u) << bytes;
        }
        // Writing every byte shows the whole requested length is mapped and writable.
        std::memset(memory, 0xA5, bytes);
        EXPECT_EQ(memory[bytes - 1], 0xA5);
        releaseGridMemory(memory, bytes);
    }
}

} // namespace
