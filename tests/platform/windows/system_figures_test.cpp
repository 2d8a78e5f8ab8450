// The reader of the system's figures through Windows' own calls, on the
// machine (or under the Wine) the tests run on.
#include "platform/memory_figures.h"
#include "platform/windows/memory_report.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <thread>

namespace {

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;

TEST(SystemMemory, ReadsWhatTheSystemCanStillGive)
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    const WindowsMemoryReport report = readWindowsMemoryReport();
    ASSERT_TRUE(report.status.has_value());
    EXPECT_GT(report.status->availablePhysical, 0u);
    EXPECT_LE(report.status->availablePhysical, status.ullTotalPhys);
    EXPECT_GT(report.status->availableCommit, 0u);
    EXPECT_LE(report.status->availableCommit, status.ullTotalPageFile);
    ASSERT_TRUE(report.processCommit.has_value());
    EXPECT_GT(*report.processCommit, 0u) << "a running process has committed memory";

    const MemoryFigures figures = readMemoryFigures();
    ASSERT_TRUE(figures.systemAvailable.has_value());
    EXPECT_LE(*figures.systemAvailable, status.ullTotalPhys);
    EXPECT_FALSE(figures.addressSpaceRemaining.has_value()) << "Windows limits no process's address space";
}

// The driver's threads are made without a stack size of their own: the
// default read must be the stack such a thread gets.
TEST(SystemMemory, DefaultStackIsTheOneANewThreadGets)
{
    const ThreadFigures figures = readThreadFigures();
    EXPECT_GE(figures.processors, 1u);
    EXPECT_GE(figures.processors, std::thread::hardware_concurrency());
    ULONG_PTR low = 0;
    ULONG_PTR high = 0;
    std::thread([&] { GetCurrentThreadStackLimits(&low, &high); }).join();
    EXPECT_EQ(figures.defaultStackBytes, high - low);
}

// Puts this process in a new job with the given memory limits; false where
// the system does not report them back.
bool runInJobWithLimits(DWORD flags, std::uint64_t processLimit, std::uint64_t jobLimit)
{
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = flags;
    limits.ProcessMemoryLimit = processLimit;
    limits.JobMemoryLimit = jobLimit;
    if (job == nullptr || !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
        !AssignProcessToJobObject(job, GetCurrentProcess())) {
        return false;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION seen{};
    return QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &seen, sizeof seen, nullptr) &&
           (seen.BasicLimitInformation.LimitFlags & flags) == flags;
}

// A job is the group a process runs in on Windows: the tighter of its limit
// for each process and for the whole job, less what is used of it.
TEST(SystemMemory, AJobsLimitIsTheGroupsRemainder)
{
    EXPECT_FALSE(readMemoryFigures().cgroupRemaining.has_value()) << "the test runs in no job with a limit";
    // The process stays in the job to its end: a limit well above what the
    // other tests of this program take.
    const DWORD flags = JOB_OBJECT_LIMIT_PROCESS_MEMORY | JOB_OBJECT_LIMIT_JOB_MEMORY;
    if (!runInJobWithLimits(flags, 4096 * MiB, 3072 * MiB)) {
        GTEST_SKIP() << "the system does not report a job's memory limits back (Wine keeps none)";
    }
    const std::optional<std::uint64_t> remaining = readMemoryFigures().cgroupRemaining;
    ASSERT_TRUE(remaining.has_value());
    EXPECT_LE(*remaining, 3072 * MiB) << "the job's limit, the tighter, less what is used";
    EXPECT_GT(*remaining, 2048 * MiB);
}

} // namespace
