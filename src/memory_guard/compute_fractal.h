// computeFractal: the one operation that sizes and fills the grids, at
// start-up and for every key that changes the grid's size or cap, weighed
// by the memory guard before it is made.
//
// A change is weighed against the memory the process can still get
// (weighing.h) twice: before a new size's grids are taken beside the old
// ones, and once the new grid is computed, with the terrain the driver will
// keep for it, less the old grids and terrain it frees. When it does not
// fit it is refused with one line on standard error, and the old grids (a
// new cap's grid is computed in place, and computed back) and the compiled
// terrain stay as they were. Memory the system refuses although the
// figures had room for it is refused so too, with its own line. Only after
// both checks does the record change; from there on nothing is allocated,
// so the change cannot fail halfway.
#pragma once

struct ViewerState;

// Makes the state's grids those of the given size and cap, computed with
// its height convention, and marks the terrain out of date, when the grids
// and their terrain fit; returns whether it did. The first call takes the
// grids' first storage. A size beyond MAX_GRID_SIZE is refused with its line
// and nothing tried.
bool computeFractal(ViewerState& state, int gridSize, int maxIterations);
