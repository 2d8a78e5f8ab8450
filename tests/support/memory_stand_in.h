// Stands in for the reader of the system's memory figures in the unit tests:
// readMemoryFigures (platform/memory_figures.h) returns the figures a
// test set, and until then none, so that only the allocator can refuse;
// readThreadFigures, those of a small machine.
#pragma once

#include "platform/memory_figures.h"

#include <vector>

// The figures of every read from now on.
void setStandInMemoryFigures(const MemoryFigures& figures);

// The figures of the next reads, one each, the last one for every read after
// them: memory as it runs short while a change takes its grids.
void setStandInMemoryFigureSequence(const std::vector<MemoryFigures>& figures);

// How many times the figures have been read since they were last set.
int standInMemoryReads();
