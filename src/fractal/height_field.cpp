// Escape-time height field over the 3 x 3 window from (-2, -1.5).
#include "fractal/height_field.h"

#include "fractal/flat_cells.h"
#include "fractal/grid_change.h"
#include "fractal/height_rule.h"
#include "fractal/kernel/escape_kernel.h"
#include "fractal/sample_window.h"
#include "state/viewer_state.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

int escapeCount(double cx, double cy, int maxIterations)
{
    double x = 0.0;
    double y = 0.0;
    double xsq = 0.0;
    double ysq = 0.0;
    int k = 0;
    while (k < maxIterations) {
        // The squares are carried from the escape test of the previous step,
        // so each step costs three products.
        y = 2.0 * (x * y) + cy;
        x = (xsq - ysq) + cx;
        xsq = x * x;
        ysq = y * y;
        if (x >= 2.0 || y >= 2.0 || x <= -2.0 || y <= -2.0) {
            break;
        }
        ++k;
    }
    return k;
}

void computeHeightsPlain(std::uint16_t* heights, int gridSize, int maxIterations, bool heightInverted)
{
    const std::vector<double> columnCx = sampleCoordinates(WINDOW_LEFT, gridSize);
    const std::vector<double> rowCy = sampleCoordinates(WINDOW_BOTTOM, gridSize);
    std::uint16_t* height = heights;
    for (double cy : rowCy) {
        for (double cx : columnCx) {
            *height++ = heightOfCount(escapeCount(cx, cy, maxIterations), maxIterations, heightInverted);
        }
    }
}

void computeFractal(ViewerState& state)
{
    computeFractalWith(state, computeHeightsFast);
}

void computeFractalWith(ViewerState& state, HeightsFiller fillHeights)
{
    if (!resizeGrids(state, state.gridSize)) {
        std::fputs("vellacor: not enough memory for the first grid\n", stderr);
        std::exit(EXIT_FAILURE);
    }
    fillHeights(state.heights.values.get(), state.gridSize, state.maxIterations, state.heightInverted);
    findFlatCells(state);
    state.meshDirty = true;
}

FlatRuns fillGrids(std::uint16_t* heights, std::uint8_t* flatCells, int gridSize, int maxIterations,
                   bool heightInverted)
{
    computeHeightsFast(heights, gridSize, maxIterations, heightInverted);
    return markFlatCells(heights, flatCells, gridSize);
}
