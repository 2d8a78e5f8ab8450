// Stands in for the reader of the system's memory figures in the unit tests:
// readSystemMemoryFigures (platform/system_memory.h) returns the figures a
// test set, and until then none, so that only the allocator can refuse.
#pragma once

#include "platform/memory_figures.h"

void setStandInMemoryFigures(const MemoryFigures& figures);
