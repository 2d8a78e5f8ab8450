// The sampled window of the complex plane: its lower-left corner and the
// sample coordinates along each axis. The vector kernel, and the plain loop
// the tests compare it with, take their points from here.
#pragma once

// The lower-left corner of the sampled 3 x 3 window of the complex plane.
inline constexpr double WINDOW_LEFT = -2.0;
inline constexpr double WINDOW_BOTTOM = -1.5;

// The gridSize sample coordinates along one axis from `origin`, written to
// `coordinates`, which has room for them: running sums of the step
// 3 / gridSize, each addition rounded as it is made (for sizes other than
// 128 * 2^k they differ from origin + j * step).
void fillSampleCoordinates(double* coordinates, double origin, int gridSize);
