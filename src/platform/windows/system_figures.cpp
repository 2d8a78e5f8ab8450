// Windows' memory and thread figures, from the system's own calls.
// Windows has no limit on a process's address space, so that figure is
// always absent.
#include "platform/memory_figures.h"

// psapi.h uses the types windows.h declares, so windows.h comes first.
#include <windows.h>

#include <psapi.h>

#include <algorithm>

namespace {

// The physical memory still free, but no more than the commit the system
// has left: Windows refuses an allocation beyond its commit limit even when
// memory is free, and pages out before it runs out of memory.
std::optional<std::uint64_t> systemAvailable()
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) {
        return std::nullopt;
    }
    return std::min<std::uint64_t>(status.ullAvailPhys, status.ullAvailPageFile);
}

std::uint64_t remainingUnder(std::uint64_t limit, std::uint64_t used)
{
    return limit > used ? limit - used : 0;
}

// The memory this process has committed, which its job's per-process limit
// counts.
std::optional<std::uint64_t> processCommit()
{
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        return std::nullopt;
    }
    return counters.PagefileUsage;
}

// The job object's limits, the group a process runs in on Windows: the
// per-process limit less this process's commit, and the job's limit less
// the most the job has committed yet (Windows gives no current figure for
// the whole job, and the peak never overstates what is left). Absent
// outside a job or where the job sets no memory limit.
std::optional<std::uint64_t> jobRemaining()
{
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    if (!QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &limits, sizeof limits, nullptr)) {
        return std::nullopt;
    }
    const DWORD flags = limits.BasicLimitInformation.LimitFlags;
    std::optional<std::uint64_t> remaining;
    const std::optional<std::uint64_t> committed = processCommit();
    if ((flags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) != 0 && committed) {
        remaining = remainingUnder(limits.ProcessMemoryLimit, *committed);
    }
    if ((flags & JOB_OBJECT_LIMIT_JOB_MEMORY) != 0) {
        remaining = smallerKnown(remaining, remainingUnder(limits.JobMemoryLimit, limits.PeakJobMemoryUsed));
    }
    return remaining;
}

// What a thread gets when its creator names no stack size: the stack
// reserve written in the program's own header by the linker.
std::uint64_t defaultStackReserve()
{
    const auto* image = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    return nt->OptionalHeader.SizeOfStackReserve;
}

} // namespace

MemoryFigures readMemoryFigures()
{
    return {systemAvailable(), jobRemaining(), std::nullopt};
}

ThreadFigures readThreadFigures()
{
    ThreadFigures figures;
    const DWORD active = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    if (active > 1) {
        figures.processors = active;
    }
    figures.defaultStackBytes = defaultStackReserve();
    return figures;
}
