// The stand-in's definition of the system's memory figures.
#include "memory_stand_in.h"

#include "platform/system_memory.h"

namespace {

MemoryFigures standInFigures;

} // namespace

void setStandInMemoryFigures(const MemoryFigures& figures)
{
    standInFigures = figures;
}

MemoryFigures readSystemMemoryFigures()
{
    return standInFigures;
}
