// How much memory a grid of a given size costs the process, and whether
// that fits what the process can still get.
//
// Under Linux's default overcommit a large allocation succeeds and its pages
// fail only when touched, and then the kernel's out-of-memory killer ends
// the process; std::bad_alloc seldom comes. So a larger grid is weighed
// before it is taken: the grids, an estimate of the terrain the GL driver
// will keep for it, and a margin, against the memory figures.
#pragma once

#include "platform/memory_figures.h"

#include <cstdint>
#include <optional>
#include <string>

// Both grids: 2 bytes of height and 1 byte of mask per sample.
std::uint64_t gridBytes(int gridSize);

// Estimate of the compiled terrain the GL driver keeps for a grid. Flat runs
// become single quads and only the cells along the level curves of the
// escape count stay strips, so the mesh grows with N * sqrt(N), not N^2:
// the estimate allows 32 bytes for each of 20 * N * sqrt(N) vertices, about
// twice the most Mesa was measured to keep (docs/performance.md).
std::uint64_t compiledTerrainBytes(int gridSize);

// Beyond the grids and the terrain: what the driver takes for a frame and
// the allocator's slack.
inline constexpr std::uint64_t GRID_MEMORY_MARGIN = 64ull << 20;

// Memory a grid of this size needs on top of what the process holds.
std::uint64_t gridMemoryNeed(int gridSize);

struct GridMemoryVerdict {
    bool fits;
    std::uint64_t needed;
    std::optional<std::uint64_t> available; // absent: nothing limits it as far as can be seen
};

// A grid fits when its need is at most what is available, or when no limit
// is known (the allocator's refusal then remains the only guard).
GridMemoryVerdict gridMemoryVerdict(int gridSize, const MemoryFigures& figures);

// The one line written on standard error for a refused grid: the size asked
// for, the memory it needs and the memory available, in MiB (the need
// rounded up, the available memory down). Ends with a newline.
std::string gridRefusalLine(int gridSize, const GridMemoryVerdict& verdict);
