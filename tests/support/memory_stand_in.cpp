// The stand-in's definition of the system's memory figures.
#include "memory_stand_in.h"

#include "platform/memory_figures.h"

#include <cstddef>

namespace {

// Never empty, so its last entry can always serve as the fallback; default figures stand until a
// test sets some.
std::vector<MemoryFigures> standInFigures{MemoryFigures{}};
int reads = 0;

} // namespace

void setStandInMemoryFigures(const MemoryFigures& figures)
{
    setStandInMemoryFigureSequence({figures});
}

void setStandInMemoryFigureSequence(const std::vector<MemoryFigures>& figures)
{
    // An empty sequence becomes one default entry, and the read count restarts.
    standInFigures = figures.empty() ? std::vector<MemoryFigures>{MemoryFigures{}} : figures;
    reads = 0;
}

int standInMemoryReads()
{
    return reads;
}

ThreadFigures readThreadFigures()
{
    return {2, 8u << 20};
}

MemoryFigures readMemoryFigures()
{
    // Reads past the end repeat the last entry: with three figures set, the fourth and every later
    // read return the third.
    const std::size_t next = static_cast<std::size_t>(reads++);
    return standInFigures[next < standInFigures.size() ? next : standInFigures.size() - 1];
}
