// Windows' memory figures made from what it reports, with stand-in reports:
// plain arithmetic, tested on every platform the tests run on.
#include "platform/windows/memory_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

// Limits are written in MiB in the table below and turned into bytes here.
constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
// The expected figure for anything Windows does not report.
constexpr std::optional<std::uint64_t> NONE = std::nullopt;

// A job's limits, in MiB, with the flags that make them count.
WindowsJobLimits jobWith(std::uint32_t flags, std::uint64_t processLimit, std::uint64_t jobLimit, std::uint64_t peak)
{
    // Scales every figure from MiB to bytes, keeping the flags, then the per-process limit, the
    // job limit and the job's peak, in that order.
    return {flags, processLimit * MiB, jobLimit * MiB, peak * MiB};
}

TEST(WindowsMemoryReport, FiguresAreTheTightestOfWhatWindowsReports)
{
    constexpr std::uint32_t PROCESS = JOB_LIMITS_PROCESS_MEMORY;
    constexpr std::uint32_t JOB = JOB_LIMITS_JOB_MEMORY;
    constexpr std::uint32_t KILL_ON_CLOSE = 0x2000; // a job's flag that limits no memory
    // The system figure is the smaller of the status's two amounts, so with plenty it is 8192 MiB;
    // the third case, at 3000, shows the other side winning.
    const WindowsMemoryStatus plenty{8192 * MiB, 16384 * MiB};
    struct Case {
        const char* name;
        std::optional<WindowsMemoryStatus> status;
        std::optional<WindowsJobLimits> job;
        std::optional<std::uint64_t> processCommit; // MiB
        std::optional<std::uint64_t> system, group; // MiB
    };
    // Worked group figures: 2048 - 300 = 1748; 3072 - 1000 = 2072; with both limits, min(4096 -
    // 300, 2072) = 2072 and min(1024 - 300, 2072) = 724; limits under what is used clamp to 0 and
    // do not wrap.
    const Case cases[] = {
        {"no job", plenty, std::nullopt, 300, 8192, NONE},
        {"the status unread", std::nullopt, std::nullopt, 300, NONE, NONE},
        {"commit left below free physical memory", WindowsMemoryStatus{8192 * MiB, 3000 * MiB}, std::nullopt, 300, 3000,
         NONE},
        {"a job that limits no memory", plenty, jobWith(KILL_ON_CLOSE, 1024, 1024, 0), 300, 8192, NONE},
        {"a per-process limit, less the process's commit", plenty, jobWith(PROCESS, 2048, 0, 0), 300, 8192, 1748},
        {"a per-process limit, the commit unread", plenty, jobWith(PROCESS, 2048, 0, 0), NONE, 8192, NONE},
        {"a job limit, less the job's peak", plenty, jobWith(JOB, 0, 3072, 1000), 300, 8192, 2072},
        {"both, the job's the tighter", plenty, jobWith(PROCESS | JOB, 4096, 3072, 1000), 300, 8192, 2072},
        {"both, the process's the tighter", plenty, jobWith(PROCESS | JOB, 1024, 3072, 1000), 300, 8192, 724},
        {"limits below what is used", plenty, jobWith(PROCESS | JOB, 200, 900, 1200), 300, 8192, 0},
    };
    for (const Case& c : cases) {
        // Turns an expected MiB figure into bytes and keeps an absent one absent.
        const auto inMiB = [](std::optional<std::uint64_t> value) {
            return value ? std::optional<std::uint64_t>(*value * MiB) : std::nullopt;
        };
        const MemoryFigures figures = windowsMemoryFigures({c.status, c.job, inMiB(c.processCommit)});
        EXPECT_EQ(figures.systemAvailable, inMiB(c.system)) << c.name;
        EXPECT_EQ(figures.cgroupRemaining, inMiB(c.group)) << c.name;
        // No case reports an address-space limit, so it stays empty whatever the job holds.
        EXPECT_EQ(figures.addressSpaceRemaining, NONE) << c.name;
    }
}

} // namespace
