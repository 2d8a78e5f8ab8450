// The bounds of the grid's size and of the iteration cap: what the keys
// stay within, and what the kernel sizes its fixed tables for. Needs nothing
// of the viewer state, so that the kernel can take it alone.
#pragma once

// Grid resolution bounds. The grid only doubles and halves from 128; the
// grids take 3 bytes a sample, and one doubling past the largest would take
// four times their memory again, beyond what a desktop can spare. Short of
// that bound the limit is memory, which the memory guard weighs
// (memory_guard/compute_fractal.h).
inline constexpr int MIN_GRID_SIZE = 128;
inline constexpr int MAX_GRID_SIZE = 16384;

// Iteration cap bounds. Heights are 16-bit, so 65,525 is the largest multiple
// of the step whose heights can all be stored.
inline constexpr int ITERATION_STEP = 25;
inline constexpr int MIN_ITERATIONS = 25;
inline constexpr int MAX_ITERATIONS = 65525;
