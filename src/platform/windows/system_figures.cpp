// Windows' memory and thread figures, from the system's own calls; what
// the memory figures make of them is memory_report.h's.
#include "platform/memory_figures.h"
#include "platform/windows/memory_report.h"

// psapi.h uses the types windows.h declares, so windows.h comes first.
#include <windows.h>

#include <psapi.h>

static_assert(JOB_LIMITS_PROCESS_MEMORY == JOB_OBJECT_LIMIT_PROCESS_MEMORY);
static_assert(JOB_LIMITS_JOB_MEMORY == JOB_OBJECT_LIMIT_JOB_MEMORY);

namespace {

std::optional<WindowsMemoryStatus> memoryStatus()
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) {
        return std::nullopt;
    }
    return WindowsMemoryStatus{status.ullAvailPhys, status.ullAvailPageFile};
}

// Absent outside a job: the query of the process's own job then fails.
std::optional<WindowsJobLimits> jobLimits()
{
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    if (!QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &limits, sizeof limits, nullptr)) {
        return std::nullopt;
    }
    return WindowsJobLimits{limits.BasicLimitInformation.LimitFlags, limits.ProcessMemoryLimit, limits.JobMemoryLimit,
                            limits.PeakJobMemoryUsed};
}

std::optional<std::uint64_t> processCommit()
{
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        return std::nullopt;
    }
    return counters.PagefileUsage;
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

WindowsMemoryReport readWindowsMemoryReport()
{
    return {memoryStatus(), jobLimits(), processCommit()};
}

MemoryFigures readMemoryFigures()
{
    return windowsMemoryFigures(readWindowsMemoryReport());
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
