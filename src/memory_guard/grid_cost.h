// What a grid costs the process in memory: its two grids, and the terrain
// the GL driver keeps compiled for it. Pure arithmetic, in 64 bits.
#pragma once

#include "fractal/flat_cells.h"

#include <cstdint>

struct ViewerState;

// Both grids: 2 bytes of height and 1 byte of mask per sample, each grid as
// the system takes it (platform/grid_pages.h).
std::uint64_t gridBytes(int gridSize);

// The vertices the terrain mesh emits for a grid with the given flat cells
// in the given runs: 2N(N - 1) for strips over every row pair, less two for
// each flat cell, whose column a run's quad takes, and six more for each run
// (the pair that closes the strip before it and the quad's four corners).
std::uint64_t terrainVertices(int gridSize, std::uint64_t flatCells, std::uint64_t runs);

// What the GL driver keeps for a compiled terrain of that many vertices: a
// vertex's position and colour, its index and its share of the buffers, as
// measured with Mesa (docs/performance.md).
std::uint64_t compiledTerrainBytes(std::uint64_t vertices);

// What the driver keeps for the terrain of grids with these flat runs.
std::uint64_t terrainBytes(int gridSize, const FlatRuns& runs);

// Whether the state's grids have storage for its grid size: not before the
// first grids are taken.
bool gridsHeld(const ViewerState& state);

// What the state's grids hold now, and the terrain the driver keeps for
// them: nothing before the first grids are taken.
std::uint64_t heldGridBytes(const ViewerState& state);
std::uint64_t heldTerrainBytes(const ViewerState& state);
