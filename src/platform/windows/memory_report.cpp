// The memory figures of what Windows reports.
#include "platform/windows/memory_report.h"

#include <algorithm>

namespace {

std::uint64_t remainingUnder(std::uint64_t limit, std::uint64_t used)
{
    return limit > used ? limit - used : 0;
}

std::optional<std::uint64_t> systemAvailable(const std::optional<WindowsMemoryStatus>& status)
{
    if (!status) {
        return std::nullopt;
    }
    return std::min(status->availablePhysical, status->availableCommit);
}

// Absent outside a job, where the job sets no memory limit, and for a
// per-process limit alone when this process's commit is unknown.
std::optional<std::uint64_t> jobRemaining(const std::optional<WindowsJobLimits>& job,
                                          std::optional<std::uint64_t> processCommit)
{
    if (!job) {
        return std::nullopt;
    }
    std::optional<std::uint64_t> remaining;
    if ((job->limitFlags & JOB_LIMITS_PROCESS_MEMORY) != 0 && processCommit) {
        remaining = remainingUnder(job->processMemoryLimit, *processCommit);
    }
    if ((job->limitFlags & JOB_LIMITS_JOB_MEMORY) != 0) {
        remaining = smallerKnown(remaining, remainingUnder(job->jobMemoryLimit, job->peakJobMemoryUsed));
    }
    return remaining;
}

} // namespace

MemoryFigures windowsMemoryFigures(const WindowsMemoryReport& report)
{
    return {systemAvailable(report.status), jobRemaining(report.job, report.processCommit), std::nullopt};
}
