// The bounds of the grid's size and of the iteration cap: what the keys
// stay within, and what the kernel sizes its fixed tables for. Needs nothing
// of the viewer state, so that the kernel can take it alone.
#pragma once

// Grid resolution bounds. The grid only doubles and halves from 128. Short
// of the largest, the limit is memory, which the memory guard weighs for
// every change (memory_guard/compute_fractal.h). The largest is the largest
// size the program computes in types wide enough for: its counts and sizes
// (gridSize^2 is 2^32 here) are 64-bit, and its columns and rows are exact as
// the floats the terrain's vertices take (up to 2^24). One doubling more
// would quadruple the grids again, beyond what a desktop holds.
inline constexpr int MIN_GRID_SIZE = 128;
inline constexpr int MAX_GRID_SIZE = 65536;

// Iteration cap bounds. Heights are 16-bit, so 65,525 is the largest multiple
// of the step whose heights can all be stored.
inline constexpr int ITERATION_STEP = 25;
inline constexpr int MIN_ITERATIONS = 25;
inline constexpr int MAX_ITERATIONS = 65525;
