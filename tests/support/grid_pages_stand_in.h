// Stands in for the system's grid memory (platform/grid_pages.h) in the
// test program that links it, at the platform's door: the heap serves every
// grid, and a test can have the system refuse grids from a size up, as a
// system that commits no more than it can back refuses them although the
// memory figures had room for them.
#pragma once

#include <cstddef>

// From the `first`-th grid taken after this call on, every grid is refused
// (0: none is): 1 refuses a change's heights, 2 its mask once its heights
// are held.
void refuseGridPagesFrom(int first);

// The bytes of grid memory taken and not yet given back.
std::size_t gridPagesHeld();
