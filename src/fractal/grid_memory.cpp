// The memory a grid change costs, and the verdict on it.
#include "fractal/grid_memory.h"

#include "platform/page_memory.h"

#include <algorithm>

namespace {

// What Mesa keeps of a compiled terrain for each vertex: the most measured
// on large grids, where the estimate matters.
constexpr std::uint64_t TERRAIN_BYTES_PER_VERTEX = 33;

constexpr std::uint64_t MIB = 1u << 20;

// The window's mappings besides its threads' stacks.
constexpr std::uint64_t WINDOW_OWN_ADDRESS_SPACE = 40 * MIB;
// The driver's threads that are not one per processor (its shader compiler's
// queues, its disk cache's writer), one spare; and each stack's guard and
// rounding.
constexpr std::uint64_t DRIVER_OWN_THREADS = 4;
constexpr std::uint64_t STACK_GUARD = 64u << 10;

// A need against one figure: it fits when it gives back at least what it
// takes, or when it fits with its margin.
bool fitsUnder(std::uint64_t net, std::uint64_t margin, std::optional<std::uint64_t> available)
{
    return !available || net == 0 || (*available > margin && net <= *available - margin);
}

} // namespace

std::uint64_t gridBytes(int gridSize)
{
    const auto entries = static_cast<std::uint64_t>(gridSize) * static_cast<std::uint64_t>(gridSize);
    return pagedBytes(2 * entries) + pagedBytes(entries);
}

std::uint64_t terrainVertices(int gridSize, std::uint64_t flatCells, std::uint64_t runs)
{
    const auto n = static_cast<std::uint64_t>(gridSize);
    return n < 2 ? 0 : 2 * n * (n - 1) - 2 * flatCells + 6 * runs;
}

std::uint64_t windowAddressSpace(const ThreadFigures& threads)
{
    const std::uint64_t driverThreads = std::max(threads.processors, 1u) + DRIVER_OWN_THREADS;
    return WINDOW_OWN_ADDRESS_SPACE + driverThreads * (threads.defaultStackBytes + STACK_GUARD);
}

std::uint64_t compiledTerrainBytes(std::uint64_t vertices)
{
    return TERRAIN_BYTES_PER_VERTEX * vertices;
}

GridMemoryVerdict memoryVerdict(const MemoryNeed& need, const MemoryFigures& figures)
{
    const std::uint64_t net = need.takes > need.frees ? need.takes - need.frees : 0;
    const std::optional<std::uint64_t> memory = availableMemory(figures);
    if (!fitsUnder(net, GRID_MEMORY_MARGIN, memory)) {
        return {false, net + GRID_MEMORY_MARGIN, memory, false};
    }
    if (!fitsUnder(net, ADDRESS_SPACE_MARGIN, figures.addressSpaceRemaining)) {
        return {false, net + ADDRESS_SPACE_MARGIN, figures.addressSpaceRemaining, true};
    }
    return {true, net + GRID_MEMORY_MARGIN, memory, false};
}

std::string gridAsked(int gridSize)
{
    const std::string size = std::to_string(gridSize);
    return "grid " + size + " x " + size;
}

std::string capAsked(int maxIterations)
{
    return "cap " + std::to_string(maxIterations);
}

std::string refusalLine(const std::string& asked, const GridMemoryVerdict& verdict)
{
    const std::string where = verdict.addressSpace ? " MiB of address space available" : " MiB available";
    const std::string available = verdict.available ? std::to_string(*verdict.available / MIB) + where : "no limit known";
    return "vellacor: " + asked + " refused: it needs " + std::to_string((verdict.needed + MIB - 1) / MIB) + " MiB, " +
           available + "\n";
}

std::string startRefusalLine(const char* what, std::uint64_t needed, std::uint64_t available)
{
    return "vellacor: not enough address space for " + std::string(what) + ": it needs " +
           std::to_string((needed + MIB - 1) / MIB) + " MiB, " + std::to_string(available / MIB) +
           " MiB available\n";
}
