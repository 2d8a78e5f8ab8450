// Sample coordinates of the 3 x 3 window from (WINDOW_LEFT, WINDOW_BOTTOM).
#include "fractal/sample_window.h"

void fillSampleCoordinates(double* coordinates, double origin, int gridSize)
{
    const double step = 3.0 / gridSize;
    double sum = origin;
    for (int j = 0; j < gridSize; ++j) {
        coordinates[j] = sum;
        sum += step;
    }
}
