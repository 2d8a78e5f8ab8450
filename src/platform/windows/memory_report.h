// What Windows reports of the memory a process can still get, as plain
// figures, and the memory figures they make. The reader
// (system_figures.cpp) fills the report from the system's calls; the
// arithmetic needs no Windows, so that it is tested on every platform.
#pragma once

#include "platform/memory_figures.h"

#include <cstdint>
#include <optional>

// The two memory limits a job object can set, by the values of Windows'
// JOB_OBJECT_LIMIT_PROCESS_MEMORY and JOB_OBJECT_LIMIT_JOB_MEMORY.
inline constexpr std::uint32_t JOB_LIMITS_PROCESS_MEMORY = 0x100;
inline constexpr std::uint32_t JOB_LIMITS_JOB_MEMORY = 0x200;

// GlobalMemoryStatusEx's figures.
struct WindowsMemoryStatus {
    std::uint64_t availablePhysical = 0; // ullAvailPhys
    std::uint64_t availableCommit = 0;   // ullAvailPageFile: the commit limit less what is committed
};

// A job object's extended limits: its flags, and the figures each flag
// makes count.
struct WindowsJobLimits {
    std::uint32_t limitFlags = 0;
    std::uint64_t processMemoryLimit = 0;
    std::uint64_t jobMemoryLimit = 0;
    std::uint64_t peakJobMemoryUsed = 0;
};

// Each part absent where its call failed, or, for the job, outside one.
struct WindowsMemoryReport {
    std::optional<WindowsMemoryStatus> status;
    std::optional<WindowsJobLimits> job;
    std::optional<std::uint64_t> processCommit; // PagefileUsage: what this process has committed
};

// What the system reports now (system_figures.cpp, on Windows only).
WindowsMemoryReport readWindowsMemoryReport();

// What the system can still give is the free physical memory, but no more
// than the commit left: Windows refuses an allocation beyond its commit
// limit even when memory is free. The job is the group: its per-process
// limit less this process's commit, and its limit less the most the job has
// committed yet (Windows gives no current figure for the whole job, and the
// peak never overstates what is left), the tighter of the two. Windows sets
// no limit on a process's address space.
MemoryFigures windowsMemoryFigures(const WindowsMemoryReport& report);
