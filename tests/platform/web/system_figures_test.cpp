// The heap's figures in the browser's program, read by the real reader
// under node: what is available falls by what is taken, and no group or
// address-space limit is reported.
#include "platform/grid_pages.h"
#include "platform/memory_figures.h"

#include <gtest/gtest.h>

#include <emscripten/heap.h>

#include <cstdint>

namespace {

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;

TEST(HeapFigures, AvailableIsWhatTheHeapCanStillGive)
{
    const MemoryFigures figures = readMemoryFigures();
    ASSERT_TRUE(figures.systemAvailable.has_value());
    EXPECT_GT(*figures.systemAvailable, emscripten_get_heap_max() - emscripten_get_heap_size());
    EXPECT_LE(*figures.systemAvailable, emscripten_get_heap_max());
    EXPECT_FALSE(figures.cgroupRemaining.has_value());
    EXPECT_FALSE(figures.addressSpaceRemaining.has_value());
}

// Taken as the grids are (platform/grid_pages.h), in another file, so that
// the compiler cannot leave the allocation out.
TEST(HeapFigures, AvailableFallsByWhatIsTakenAndComesBack)
{
    const std::uint64_t before = *readMemoryFigures().systemAvailable;
    void* block = takeGridPages(64 * MiB);
    ASSERT_NE(block, nullptr);
    const std::uint64_t during = *readMemoryFigures().systemAvailable;
    EXPECT_LE(during, before - 64 * MiB);
    EXPECT_GE(during + 64 * MiB + MiB, before);
    releaseGridPages(block, 64 * MiB);
    EXPECT_GE(*readMemoryFigures().systemAvailable + MiB, before);
}

TEST(HeapFigures, OneThreadAndNoStacksOfItsOwn)
{
    const ThreadFigures figures = readThreadFigures();
    EXPECT_EQ(figures.processors, 1u);
    EXPECT_EQ(figures.defaultStackBytes, 0u);
}

} // namespace
