// The memory figures' arithmetic, the same on every platform.
#include "platform/memory_figures.h"

#include <algorithm>

std::optional<std::uint64_t> smallerKnown(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b)
{
    if (a && b) {
        return std::min(*a, *b);
    }
    return a ? a : b;
}

std::optional<std::uint64_t> availableMemory(const MemoryFigures& figures)
{
    return smallerKnown(figures.systemAvailable, figures.cgroupRemaining);
}
