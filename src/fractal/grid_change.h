// Changing the grid: a new size or cap weighed, sized and computed in one
// step, and the storage of the two grids.
//
// A change is weighed against the memory the process can still get
// (grid_memory.h) twice: before a new size's grids are taken beside the old
// ones, and once the new grid is computed, with the terrain the driver will
// keep for it, less the old grids and terrain it frees. When it does not
// fit it is refused with one line on standard error, and the old grids (a
// new cap's grid is computed in place, and computed back) and the compiled
// terrain stay as they were. Only after both checks does the record change;
// from there on nothing is allocated, so the change cannot fail halfway.
#pragma once

struct ViewerState;

// Takes the given grid size and cap and computes the grid, when the grids
// and their terrain fit; returns whether it did.
bool changeGrid(ViewerState& state, int gridSize, int maxIterations);

// Whether the address space left holds the window and the first frame
// (before the window is made), or the first frame (once it is): what the
// driver maps for them and the first terrain. Says why not on standard
// error when it does not.
bool windowFits(const ViewerState& state);
bool firstFrameFits(const ViewerState& state);

// Gives both grids gridSize^2 entries. Grids of that size already keep their
// storage and contents. Otherwise both get new storage, not zero-filled (the
// computation overwrites every entry), and the old storage is released, so a
// smaller grid gives its memory back. When the allocator refuses, the grids
// are left exactly as they were and the result is false.
bool resizeGrids(ViewerState& state, int gridSize);
