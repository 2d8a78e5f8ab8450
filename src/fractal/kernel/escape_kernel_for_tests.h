// What the tests and benchmarks ask of the escape-time kernel beyond the
// program's one entry (escape_kernel.h): a chosen way of stepping, any
// rectangle of sample points, so that tests can aim dense patches at the
// delicate places of the set, and the instruction sets it can run on. The
// program never calls these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// How the kernel drives its lanes. All ways give the same heights;
// computeHeights chooses one by the cap (steppingForCap).
struct EscapeStepping {
    // Steps that blocks of neighbouring samples take together before the
    // samples still in the square go to the per-lane refill; at least the
    // cap: blocks alone; 0: the refill alone.
    int blockSteps;
    // Whether the refill finishes an orbit caught in a cycle at once.
    bool detectCycles;
};

// The stepping computeHeights uses at the given cap.
EscapeStepping steppingForCap(int maxIterations);

// computeHeights with the given stepping.
std::int64_t computeHeightsWithStepping(std::uint16_t* heights, int gridSize, int maxIterations, bool heightInverted,
                                        EscapeStepping stepping);

// For the rows x columns samples with points (columnCx[c], rowCy[r]), stores
// the height of the escape count at heights[r * columns + c]. Returns the
// target bit that computed them, as computeHeights does.
std::int64_t computeHeightsOfRectangle(std::uint16_t* heights, const double* columnCx, std::size_t columns,
                                       const double* rowCy, std::size_t rows, int maxIterations, bool heightInverted,
                                       EscapeStepping stepping);

// Highway target bits of the kernel's instruction sets that are compiled in
// and that this processor can run, best first.
std::vector<std::int64_t> escapeKernelTargets();

// Highway target bits of every instruction set the kernel is compiled for,
// whether or not this processor runs it, best first. The list follows the
// installed Highway and the compiler, not a list written for one version.
std::vector<std::int64_t> escapeKernelCompiledTargets();
