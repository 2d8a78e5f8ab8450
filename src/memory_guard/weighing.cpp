// The verdict on a grid change, and its refusal line.
#include "memory_guard/weighing.h"

#include "state/grid_bounds.h"

namespace {

constexpr std::uint64_t MIB = 1u << 20;

// A need against one figure: it fits when it gives back at least what it
// takes, or when it fits with its margin.
bool fitsUnder(std::uint64_t net, std::uint64_t margin, std::optional<std::uint64_t> available)
{
    // An absent figure or a zero net always fits; `*available > margin` keeps the subtraction from
    // wrapping. With 30 MiB available and the 24 MiB margin, a net of 6 MiB fits and a net of 7
    // MiB does not.
    return !available || net == 0 || (*available > margin && net <= *available - margin);
}

} // namespace

MemoryVerdict memoryVerdict(const MemoryNeed& need, const MemoryFigures& figures)
{
    // Frees beyond takes count as zero, not as a gain: taking 10 and freeing 15 gives a net of 0,
    // which fits under any figure.
    const std::uint64_t net = need.takes > need.frees ? need.takes - need.frees : 0;
    const std::optional<std::uint64_t> memory = availableMemory(figures);
    // Memory is weighed first, so a change that both figures refuse is reported against memory.
    if (!fitsUnder(net, GRID_MEMORY_MARGIN, memory)) {
        return {false, net + GRID_MEMORY_MARGIN, memory, false};
    }
    if (!fitsUnder(net, ADDRESS_SPACE_MARGIN, figures.addressSpaceRemaining)) {
        return {false, net + ADDRESS_SPACE_MARGIN, figures.addressSpaceRemaining, true};
    }
    // A fitting verdict reports the memory figure and its margin, whatever the address space left.
    return {true, net + GRID_MEMORY_MARGIN, memory, false};
}

std::string gridAsked(int gridSize)
{
    const std::string size = std::to_string(gridSize);
    return "grid " + size + " x " + size;
}

std::string largestGridRefusalLine(int gridSize)
{
    const std::string largest = std::to_string(MAX_GRID_SIZE);
    return "vellacor: " + gridAsked(gridSize) + " refused: the largest grid is " + largest + " x " + largest + "\n";
}

std::string systemRefusalLine(const std::string& asked)
{
    return "vellacor: " + asked + " refused: the memory was refused by the system\n";
}

std::string capAsked(int maxIterations)
{
    return "cap " + std::to_string(maxIterations);
}

std::uint64_t mibRoundedUp(std::uint64_t bytes)
{
    // One byte over a whole MiB counts as one more MiB; exactly 1 MiB stays 1.
    return bytes / MIB + (bytes % MIB != 0 ? 1 : 0);
}

std::uint64_t mibRoundedDown(std::uint64_t bytes)
{
    return bytes / MIB;
}

std::string refusalLine(const std::string& asked, const MemoryVerdict& verdict)
{
    const std::string where = verdict.addressSpace ? " MiB of address space available" : " MiB available";
    // A refused verdict always carries its figure, since fitsUnder never refuses an absent one.
    const std::string available =
        verdict.available ? std::to_string(mibRoundedDown(*verdict.available)) + where : "no limit known";
    return "vellacor: " + asked + " refused: it needs " + std::to_string(mibRoundedUp(verdict.needed)) + " MiB, " +
           available + "\n";
}
