// Changing the grid: a new size or cap weighed, sized and computed in one
// step, and the storage of the two grids.
//
// A larger grid is weighed first against the memory the process can still
// get (grid_memory.h), and refused with one line on standard error when it
// does not fit. Then both grids get their storage, which the allocator may
// still refuse (under an address-space limit, say). Only then do the size
// and the cap change and the grid is computed. A refused change leaves the
// old grids and the compiled terrain as they were.
#pragma once

struct ViewerState;

// Takes the given grid size and cap and computes the grid, when the grids
// for them can be had; returns whether it did.
bool changeGrid(ViewerState& state, int gridSize, int maxIterations);

// Gives both grids gridSize^2 entries. Grids of that size already keep their
// storage and contents. Otherwise both get new storage, not zero-filled (the
// computation overwrites every entry), and the old storage is released, so a
// smaller grid gives its memory back. When the allocator refuses, the grids
// are left exactly as they were and the result is false.
bool resizeGrids(ViewerState& state, int gridSize);
