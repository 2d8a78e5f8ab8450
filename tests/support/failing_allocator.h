// Replaces the global operator new of the test program that links it, so
// that a test can make any one allocation fail as an allocator that has run
// out would, with std::bad_alloc, and count the allocations of a step.
#pragma once

#include <cstddef>

// From now on, count the allocations, and make the `failing`-th of them
// throw (0: none throws).
void armAllocations(std::size_t failing);

// Stop counting and failing; returns how many allocations were asked for
// since armAllocations.
std::size_t disarmAllocations();
