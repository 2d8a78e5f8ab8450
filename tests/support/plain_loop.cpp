// The plain per-sample escape-time loop.
#include "plain_loop.h"

#include "fractal/height_rule.h"
#include "fractal/sample_window.h"

#include <cstddef>

int escapeCount(double cx, double cy, int maxIterations)
{
    double x = 0.0;
    double y = 0.0;
    double xsq = 0.0;
    double ysq = 0.0;
    int k = 0;
    // k counts iterates that stayed inside the square; if none leaves it, the cap ends the loop
    // and maxIterations is returned.
    while (k < maxIterations) {
        // The squares are carried from the escape test of the previous step,
        // so each step costs three products.
        y = 2.0 * (x * y) + cy;
        // y was formed first because it needs the old x, which this line overwrites; at the start
        // all four are zero, so the first iterate is c itself.
        x = (xsq - ysq) + cx;
        xsq = x * x;
        ysq = y * y;
        // An iterate on or past any edge ends the loop before it is counted: c = (2, 0) gives x =
        // 2 at once and returns 0.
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
    // cy is the outer loop and cx the inner one, so the heights are filled row-major.
    std::uint16_t* height = heights;
    for (double cy : rowCy) {
        for (double cx : columnCx) {
            *height++ = heightOfCount(escapeCount(cx, cy, maxIterations), maxIterations, heightInverted);
        }
    }
}

std::vector<double> sampleCoordinates(double origin, int gridSize)
{
    // A zero or negative gridSize gives an empty vector instead of converting to a huge size.
    std::vector<double> coordinates(gridSize > 0 ? static_cast<std::size_t>(gridSize) : 0);
    fillSampleCoordinates(coordinates.data(), origin, gridSize);
    return coordinates;
}
