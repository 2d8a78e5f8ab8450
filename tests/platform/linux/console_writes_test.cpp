// The start-up text reaches the console before the first grid is computed,
// seen through a stream of glibc's own (fopencookie) that notes each write.
#include "app/console_text.h"
#include "app/startup.h"
#include "viewer_fixture.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace {

using StartUp = ViewerTest;

// Standard output as a stream that notes, at every write that reaches the
// console, whether the first grid had been computed yet.
struct ConsoleWrites {
    std::string text;
    bool wroteAfterTheGrid = false;
};

ssize_t noteConsoleWrite(void* cookie, const char* data, size_t size)
{
    auto* writes = static_cast<ConsoleWrites*>(cookie);
    writes->text.append(data, size);
    writes->wroteAfterTheGrid = writes->wroteAfterTheGrid || viewer.heights.count != 0;
    return static_cast<ssize_t>(size);
}

TEST_F(StartUp, ConsoleTextIsOutBeforeTheFirstGridIsComputed)
{
    // A user watching a pipe or a log sees the whole text while the first
    // grid is worked out, not after it.
    ConsoleWrites writes;
    FILE* console = fopencookie(&writes, "w", cookie_io_functions_t{nullptr, noteConsoleWrite, nullptr, nullptr});
    ASSERT_NE(console, nullptr);
    FILE* const realStdout = stdout;
    stdout = console;
    char name[] = "vellacor";
    char* argv[] = {name, nullptr};
    runViewer(1, argv);
    std::fflush(console);
    stdout = realStdout;
    std::fclose(console);
    EXPECT_EQ(writes.text, CONSOLE_TEXT);
    EXPECT_FALSE(writes.wroteAfterTheGrid);
    EXPECT_EQ(viewer.heights.count, 128u * 128u);
}

} // namespace
