// The escape-time loop written plainly, sample by sample, as the heights are
// defined: what the vector kernel must match bit for bit. Tests and
// benchmarks only; the program computes with the kernel.
#pragma once

#include <cstdint>
#include <vector>

// Number of iterates of z <- z^2 + c, from z1 = c, that lie strictly inside
// the square -2 < x, y < 2 before the first that does not, capped at
// maxIterations.
int escapeCount(double cx, double cy, int maxIterations);

// Fills gridSize^2 heights, row-major, sample by sample with escapeCount, at
// the sample coordinates of both axes (fractal/sample_window.h).
void computeHeightsPlain(std::uint16_t* heights, int gridSize, int maxIterations, bool heightInverted);

// The gridSize sample coordinates along one axis from `origin`.
std::vector<double> sampleCoordinates(double origin, int gridSize);
