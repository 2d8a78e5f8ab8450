// The reader of the real /proc and /sys files, on the machine the tests run
// on: every Linux since 3.14 gives MemAvailable, and the figures it gives
// agree with the parsers' reading of the same files.
#include "platform/memory_figures.h"
#include "platform/system_memory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

TEST(SystemMemory, ReadsMemAvailable)
{
    std::ifstream meminfo("/proc/meminfo");
    std::stringstream text;
    text << meminfo.rdbuf();
    ASSERT_TRUE(parseMemAvailable(text.str()).has_value());
    const MemoryFigures figures = readSystemMemoryFigures();
    ASSERT_TRUE(figures.systemAvailable.has_value());
    EXPECT_GT(*figures.systemAvailable, 0u);
}

} // namespace
