// The rectangle of samples one call of the kernel computes, and the cursor
// of its first pass in blocks. Plain values, the same on every target.
#pragma once

#include <cstddef>
#include <cstdint>

// The points of the rectangle, where its heights go and how they are formed.
struct SampleRectangle {
    const double* columnCx; // real parts, padded with ROW_PADDING zeros
    const double* rowCy;    // imaginary parts, one a row
    std::size_t columns, rows;
    std::uint16_t* heights; // rows x columns, row-major
    int maxIterations;
    bool heightInverted;
};

// Where the first pass in blocks goes on, and how long a block steps before
// its survivors are queued for the refill.
struct BlockCursor {
    int blockSteps;
    std::size_t nextRow = 0, nextColumn = 0;
};
