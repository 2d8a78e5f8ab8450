// The viewer's one record of state, kept from one event to the next.
//
// Exactly one instance, `viewer`, exists for the life of the process. Every
// field holds its default before any code runs (constant initialisation), so
// no start-up code assigns defaults. computeFractal sizes and fills the
// grids; the toolkit callbacks change the rest. Nothing here is read from or saved to
// the outside world.
#pragma once

#include "state/grid_bounds.h"
#include "state/grid_storage.h"

#include <cstdint>

// Shading modes: the colour formula of the terrain.
inline constexpr int SHADE_LINEAR = 0;
inline constexpr int SHADE_SQRT = 1;
inline constexpr int SHADE_SQRT_FROM_CAP = 2;
inline constexpr int SHADING_MODE_COUNT = 3;

struct ViewerState {
    int gridSize = 128;          // samples per side; always 128 * 2^k, at most MAX_GRID_SIZE
    int maxIterations = 25;      // escape-time cap and largest height; multiple of 25 in 25..65525
    bool heightInverted = false; // false: height = cap - escape count; true: height = escape count
    // gridSize^2 heights, row-major (row = imaginary axis), each in 0..maxIterations
    GridStorage<std::uint16_t> heights;
    // gridSize^2 flags, 1 where a cell's four corners are equal; last row and column 0
    GridStorage<std::uint8_t> flatCells;
    bool meshDirty = true; // the compiled terrain no longer matches the state; cleared only by the display pass
    // colour formula, 0..2
    int shadingMode = SHADE_SQRT_FROM_CAP;
    bool colorsInverted = false; // picks the inverted variant of the shading mode
    bool wireframe = false;      // true exactly while front faces are drawn as lines
    float camX = 0.0f;           // camera translation x, scene units, unbounded
    float camY = -6.0f;          // camera translation y, scene units, unbounded
    float camZ = -0.9f;          // camera translation z, scene units, unbounded
    float yaw = 0.0f;            // degrees about y; a multiple of 0.5, wrapped once per change into [0, 360)
    float pitch = 0.0f;          // degrees about x; a multiple of 0.5 within [-80, 80]
    int lastMouseX = 250;        // pointer x of the last passive-motion event, window pixels
    int lastMouseY = 250;        // pointer y of the last passive-motion event, window pixels
};

extern constinit ViewerState viewer;
