// The memory a grid costs, and the verdict on a larger one.
#include "fractal/grid_memory.h"

#include <cmath>

std::uint64_t gridBytes(int gridSize)
{
    const auto n = static_cast<std::uint64_t>(gridSize);
    return 3 * n * n;
}

std::uint64_t compiledTerrainBytes(int gridSize)
{
    const double n = gridSize;
    return static_cast<std::uint64_t>(std::ceil(640.0 * n * std::sqrt(n)));
}

std::uint64_t gridMemoryNeed(int gridSize)
{
    return gridBytes(gridSize) + compiledTerrainBytes(gridSize) + GRID_MEMORY_MARGIN;
}

GridMemoryVerdict gridMemoryVerdict(int gridSize, const MemoryFigures& figures)
{
    const std::uint64_t needed = gridMemoryNeed(gridSize);
    const std::optional<std::uint64_t> available = availableMemory(figures);
    return {!available || needed <= *available, needed, available};
}

std::string gridRefusalLine(int gridSize, const GridMemoryVerdict& verdict)
{
    constexpr std::uint64_t mib = 1u << 20;
    const std::string size = std::to_string(gridSize);
    const std::string available =
        verdict.available ? std::to_string(*verdict.available / mib) + " MiB available" : "no limit known";
    return "vellacor: grid " + size + " x " + size + " refused: it needs " +
           std::to_string((verdict.needed + mib - 1) / mib) + " MiB, " + available + "\n";
}
