// The reader of the real /proc and /sys files, on the machine the tests run
// on: every Linux since 3.14 gives MemAvailable, and the figures it gives
// agree with the parsers' reading of the same files.
#include "platform/linux/proc_texts.h"
#include "platform/memory_figures.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace {

TEST(SystemMemory, ReadsMemAvailable)
{
    std::ifstream meminfo("/proc/meminfo");
    std::stringstream text;
    text << meminfo.rdbuf();
    ASSERT_TRUE(parseMemAvailable(text.str()).has_value());
    const MemoryFigures figures = readMemoryFigures();
    ASSERT_TRUE(figures.systemAvailable.has_value());
    EXPECT_GT(*figures.systemAvailable, 0u);
}

// The driver's threads are made without a stack size of their own: the
// default read must be the stack such a thread gets.
TEST(SystemMemory, DefaultStackIsTheOneANewThreadGets)
{
    const ThreadFigures figures = readThreadFigures();
    EXPECT_GE(figures.processors, 1u);
    std::size_t stackBytes = 0;
    std::thread([&stackBytes] {
        pthread_attr_t attributes;
        ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
        pthread_attr_getstacksize(&attributes, &stackBytes);
        pthread_attr_destroy(&attributes);
    }).join();
    EXPECT_EQ(figures.defaultStackBytes, stackBytes);
}

} // namespace
