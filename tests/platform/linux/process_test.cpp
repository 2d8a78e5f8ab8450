// The process's settings, in a child process of their own: with them, the
// GL driver's threads share the one allocator arena, and reserve no address
// space for arenas of their own.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The arenas glibc's allocator has, from its own report (malloc_stats,
// which writes it on standard error: read back through a file).
int arenaCount()
{
    FILE* report = std::tmpfile();
    const int savedError = dup(STDERR_FILENO);
    std::fflush(stderr);
    dup2(fileno(report), STDERR_FILENO);
    malloc_stats();
    std::fflush(stderr);
    dup2(savedError, STDERR_FILENO);
    close(savedError);
    std::rewind(report);
    int arenas = 0;
    char line[256];
    while (std::fgets(line, sizeof line, report) != nullptr) {
        arenas += std::string(line).starts_with("Arena ") ? 1 : 0;
    }
    std::fclose(report);
    return arenas;
}

// The arenas while `threads` threads each hold memory they allocated, as the
// driver's rendering threads do while the viewer runs.
int arenasWithThreadsRunning(int threads)
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<void*> held; // kept where the compiler cannot drop the allocations
    bool counted = false;
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&] {
            void* memory = std::malloc(256);
            std::unique_lock lock(mutex);
            held.push_back(memory);
            changed.notify_all();
            changed.wait(lock, [&] { return counted; });
        });
    }
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return held.size() == static_cast<std::size_t>(threads); });
    const int arenas = arenaCount();
    counted = true;
    changed.notify_all();
    lock.unlock();
    for (std::thread& thread : running) {
        thread.join();
    }
    for (void* memory : held) {
        std::free(memory);
    }
    return arenas;
}

TEST(ProcessDeathTest, ThreadsShareOneAllocatorArena)
{
    if (arenaCount() == 0) {
        GTEST_SKIP() << "glibc's allocator does not serve this process (a sanitizer's does)";
    }
    // The children are forked, not started afresh: the test's own process
    // has no thread, and an emulated one could not be started again.
    EXPECT_EXIT(
        {
            settleProcess();
            std::exit(arenasWithThreadsRunning(4));
        },
        testing::ExitedWithCode(1), "");
    // Without the settings the same threads take arenas of their own: the
    // count above would see a process that forgot them.
    EXPECT_EXIT(std::exit(arenasWithThreadsRunning(4) > 1 ? 0 : 1), testing::ExitedWithCode(0), "");
}

} // namespace
