// Whether a change of the grid fits the memory the process can still get,
// and the line that says why not. Why every change is weighed before it is
// made, and against which figures: docs/architecture.md, "The memory guard".
#pragma once

#include "platform/memory_figures.h"

#include <cstdint>
#include <optional>
#include <string>

// Beyond the grids and the terrain: what the driver takes for a frame and
// the allocator's slack, in resident memory and in address space.
inline constexpr std::uint64_t GRID_MEMORY_MARGIN = 24ull << 20;
inline constexpr std::uint64_t ADDRESS_SPACE_MARGIN = 16ull << 20;

// A change's cost in memory beyond what the process holds: what it takes
// (new grids, the new terrain) less what it gives back (old grids, the old
// terrain), each at most once at a time.
struct MemoryNeed {
    std::uint64_t takes = 0;
    std::uint64_t frees = 0;
};

struct MemoryVerdict {
    bool fits = true;
    std::uint64_t needed = 0;               // bytes beyond what the process holds
    std::optional<std::uint64_t> available; // absent: nothing limits it as far as can be seen
    bool addressSpace = false;              // the address space is what refuses it
};

// A need fits when, with its margin, it is at most what is available under
// every figure, or when no figure limits it (the allocator's refusal then
// remains the only guard).
MemoryVerdict memoryVerdict(const MemoryNeed& need, const MemoryFigures& figures);

// The one line written on standard error for a refused change: what was
// asked for ("grid 4096 x 4096", "cap 1025"), the memory it needs and the
// memory available, in MiB (the need rounded up, the available memory
// down). Ends with a newline.
std::string refusalLine(const std::string& asked, const MemoryVerdict& verdict);
std::string gridAsked(int gridSize);

// The line for a grid beyond the largest the program computes.
std::string largestGridRefusalLine(int gridSize);

// The line for a change the figures had room for, whose memory the system
// then refused (memory taken by another process since they were read, or a
// system that commits no more than it can back).
std::string systemRefusalLine(const std::string& asked);
std::string capAsked(int maxIterations);

// Whole MiB of a byte count, rounded up (a need) or down (what is there).
std::uint64_t mibRoundedUp(std::uint64_t bytes);
std::uint64_t mibRoundedDown(std::uint64_t bytes);
