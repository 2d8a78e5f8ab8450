// What start-up weighs before it makes the window.
#include "app/window_memory.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The driver starts a rendering thread per processor: on a larger machine
// its window maps a stack more for each, whatever size stacks have there.
TEST(WindowMemory, WindowGrowsByAStackPerProcessor)
{
    for (const std::uint64_t stack : {std::uint64_t{8} << 20, std::uint64_t{32} << 20}) {
        const std::uint64_t two = windowAddressSpace({2, stack});
        EXPECT_GE(windowAddressSpace({16, stack}) - two, 14 * stack) << stack;
        EXPECT_EQ(windowAddressSpace({0, stack}), windowAddressSpace({1, stack}));
    }
}

} // namespace
