// The escape-time kernel's tunables, each with the reason for its value.
// They set how fast the kernel runs, not what it computes; the static
// assertions below keep them within the limits the stages rely on.
#pragma once

#include <cstddef>

namespace escape_kernel {

// Lanes a vector holds at most, whatever the instruction set offers: a mask
// then fits one byte, which indexes the lane-move tables.
inline constexpr std::size_t MAX_LANES_ANY_TARGET = 8;

// Steps of the first pass in blocks before the per-lane refill takes over:
// most samples at low caps are decided by then, and a block's lanes wait
// for its slowest no longer than that.
inline constexpr int BLOCK_STEPS = 32;

// Cap from which the refill looks for cycles: below it too few orbits run
// long enough for the saved states and comparisons to pay for themselves.
inline constexpr int CYCLES_FROM_CAP = 500;

// Vectors the refill steps in turn: one step is a long chain of dependent
// operations, and independent vectors interleaved keep the units busy; a
// fourth still pays on cores with 512-bit units, whose step is short.
inline constexpr std::size_t REFILL_VECTORS = 4;

// Vectors of neighbouring samples in one block: a block pays its setup and
// its mispredicted exit once, so a wider one is cheaper per sample until its
// lanes wait too long for the slowest.
inline constexpr std::size_t BLOCK_VECTORS = 4;

// Samples the queue holds for the refill: a top-up runs many blocks in a
// row, and the queue's arrays stay small.
inline constexpr std::size_t QUEUE_CAPACITY = 1024;

// Results logged before they are stored: the scattered stores to the grid
// run in batches, outside the stepping loop.
inline constexpr std::size_t LOG_CAPACITY = 1024;

// Passes of the refill between two checks of the cap and of cycles: a check
// costs about a step, and a lane past the cap steps on uselessly until the
// next one; a power of two, so that counting passes to it is cheap.
inline constexpr unsigned CHECK_INTERVAL = 16;

// Samples of one band of rows when a grid is computed band by band
// (heightRowsPerBand): small enough that the band's heights and flags stay
// in the core's own cache from the kernel to the flat-cell mask, large
// enough that the refill's lanes seldom idle at a band's end. Bands are
// used only below CYCLES_FROM_CAP: above it a band's longest orbits keep
// the refill's other lanes idle for longer than the mask's pass over main
// memory takes.
inline constexpr std::size_t BAND_SAMPLES = std::size_t{1} << 17;

// Entries the stages may read past the end of a row's real parts, and past
// the pending samples of the queue: one whole vector for each vector of the
// refill or of a block.
inline constexpr std::size_t ROW_PADDING =
    (REFILL_VECTORS > BLOCK_VECTORS ? REFILL_VECTORS : BLOCK_VECTORS) * MAX_LANES_ANY_TARGET;

// The refill asks for a sample for every lane that may finish in a pass, two
// per lane, and a top-up must still have room for one block's survivors.
static_assert(QUEUE_CAPACITY >= (2 * REFILL_VECTORS + BLOCK_VECTORS) * MAX_LANES_ANY_TARGET);
// The log is emptied before a pass that could overfill it.
static_assert(LOG_CAPACITY >= 2 * REFILL_VECTORS * MAX_LANES_ANY_TARGET);

} // namespace escape_kernel
