// How much memory a change of the grid costs the process, and whether that
// fits what the process can still get.
//
// Under Linux's default overcommit a large allocation succeeds and its pages
// fail only when touched, and then the kernel's out-of-memory killer ends
// the process; std::bad_alloc seldom comes. Under an address-space limit the
// allocator does refuse, but the GL driver, which allocates the compiled
// terrain after the grids, does not survive a refusal. So a change is
// weighed before it is made: the grids it takes, and the terrain the driver
// will keep for them, less what it frees, against every figure that limits
// the process.
#pragma once

#include "platform/memory_figures.h"

#include <cstdint>
#include <optional>
#include <string>

// Both grids: 2 bytes of height and 1 byte of mask per sample, each grid
// rounded up to whole huge pages from one huge page on (page_memory.h).
std::uint64_t gridBytes(int gridSize);

// The vertices the terrain mesh emits for a grid with the given flat cells
// in the given runs: 2N(N - 1) for strips over every row pair, less two for
// each flat cell, whose column a run's quad takes, and six more for each run
// (the pair that closes the strip before it and the quad's four corners).
std::uint64_t terrainVertices(int gridSize, std::uint64_t flatCells, std::uint64_t runs);

// What the GL driver keeps for a compiled terrain of that many vertices: a
// vertex's position and colour, its index and its share of the buffers, as
// measured with Mesa on Debian 12 and 13 (docs/performance.md).
std::uint64_t compiledTerrainBytes(std::uint64_t vertices);

// Beyond the grids and the terrain: what the driver takes for a frame and
// the allocator's slack, in resident memory and in address space.
inline constexpr std::uint64_t GRID_MEMORY_MARGIN = 24ull << 20;
inline constexpr std::uint64_t ADDRESS_SPACE_MARGIN = 16ull << 20;

// What the driver maps for the window and its rendering context: its own
// mappings, the most measured with Mesa's software renderer on Debian 12 and
// 13, and a stack for each of its threads, one per processor and a few of
// its own. A driver that takes more is refused memory and ends the process,
// so a start under a tighter address-space limit stops before, saying why.
std::uint64_t windowAddressSpace(const ThreadFigures& threads);

// What the driver maps for the first frame: its shaders and the first
// terrain, beyond the terrain's own share.
inline constexpr std::uint64_t FIRST_FRAME_ADDRESS_SPACE = 16ull << 20;

// A change's cost in memory beyond what the process holds: what it takes
// (new grids, the new terrain) less what it gives back (old grids, the old
// terrain), each at most once at a time.
struct MemoryNeed {
    std::uint64_t takes = 0;
    std::uint64_t frees = 0;
};

struct GridMemoryVerdict {
    bool fits = true;
    std::uint64_t needed = 0;                    // bytes beyond what the process holds
    std::optional<std::uint64_t> available;      // absent: nothing limits it as far as can be seen
    bool addressSpace = false;                   // the address space is what refuses it
};

// A need fits when, with its margin, it is at most what is available under
// every figure, or when no figure limits it (the allocator's refusal then
// remains the only guard).
GridMemoryVerdict memoryVerdict(const MemoryNeed& need, const MemoryFigures& figures);

// The one line written on standard error for a refused change: what was
// asked for ("grid 4096 x 4096", "cap 1025"), the memory it needs and the
// memory available, in MiB (the need rounded up, the available memory
// down). Ends with a newline.
std::string refusalLine(const std::string& asked, const GridMemoryVerdict& verdict);
std::string gridAsked(int gridSize);
std::string capAsked(int maxIterations);

// The line written when the address space left cannot hold the window or
// the first frame (`what`), and the viewer cannot start.
std::string startRefusalLine(const char* what, std::uint64_t needed, std::uint64_t available);
