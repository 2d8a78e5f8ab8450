// Grid memory in the browser: an allocation takes what it asks for, grids
// are writable to their last byte, and a grid beyond what the heap may
// grow to is refused at once.
#include "platform/grid_pages.h"

#include <gtest/gtest.h>

#include <emscripten/heap.h>

#include <cstddef>
#include <cstring>

namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

TEST(GridPages, TakesWhatItAsksFor)
{
    for (const std::size_t bytes : {std::size_t{0}, std::size_t{49152}, 2 * MiB + 1, 512 * MiB}) {
        EXPECT_EQ(pagedBytes(bytes), bytes);
    }
}

TEST(GridPages, GridMemoryIsWritableAndGivenBack)
{
    for (const std::size_t bytes : {std::size_t{3 * 128 * 128}, 3 * MiB + 5, 96 * MiB}) {
        auto* memory = static_cast<unsigned char*>(takeGridPages(bytes));
        ASSERT_NE(memory, nullptr) << bytes;
        std::memset(memory, 0xA5, bytes);
        EXPECT_EQ(memory[bytes - 1], 0xA5);
        releaseGridPages(memory, bytes);
    }
    // Given back: the same large grid again does not grow the heap.
    const std::size_t heap = emscripten_get_heap_size();
    releaseGridPages(takeGridPages(96 * MiB), 96 * MiB);
    EXPECT_EQ(emscripten_get_heap_size(), heap);
}

TEST(GridPages, AGridBeyondTheHeapsMaximumIsRefused)
{
    // The heap holds the program's own data too, so no grid of its whole
    // maximum fits; the refusal leaves the heap serving.
    const std::size_t bytes = emscripten_get_heap_max();
    EXPECT_EQ(takeGridPages(bytes), nullptr);
    releaseGridPages(nullptr, bytes);
    void* small = takeGridPages(MiB);
    EXPECT_NE(small, nullptr);
    releaseGridPages(small, MiB);
}

} // namespace
