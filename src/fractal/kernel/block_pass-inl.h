// The first pass, in blocks of neighbours: BLOCK_VECTORS vectors of
// neighbouring samples of a row step together, up to blockSteps steps, and
// leave together. Neighbours have nearly equal counts, so few steps go to
// lanes that are already out, and no lane is refilled: where orbits last a
// few steps, a per-lane refill costs more than the steps it saves. The
// cardioid and bulb shortcut settles its samples here, before any step.
//
// A block stores the heights of its samples straight into the grid. Samples
// still in the square after blockSteps steps (when the cap lies further)
// are queued for the per-lane refill with their iterates, and it steps them
// on from there; the height stored for them here is a placeholder that the
// refill's result overwrites later.
//
// A lane that has left keeps stepping (its values grow to infinity and NaN),
// but its count no longer moves.
// Included once per target, like every -inl.h of the kernel.

#if defined(VELLACOR_FRACTAL_KERNEL_BLOCK_PASS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef VELLACOR_FRACTAL_KERNEL_BLOCK_PASS_INL_H_
#undef VELLACOR_FRACTAL_KERNEL_BLOCK_PASS_INL_H_
#else
#define VELLACOR_FRACTAL_KERNEL_BLOCK_PASS_INL_H_
#endif

#include "fractal/kernel/height_store-inl.h"
#include "fractal/kernel/orbit_step-inl.h"
#include "fractal/kernel/sample_queue-inl.h"
#include "fractal/kernel/shortcut-inl.h"
#include "fractal/kernel/tunables.h"
#include "fractal/kernel/vector_types-inl.h"

#include <hwy/highway.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace escape_kernel {
namespace HWY_NAMESPACE {

// One vector of a block: references to runNextBlock's named locals, since
// SVE vectors and masks are sizeless and can be neither members nor array
// elements. `count` holds for each lane the number of the last step after
// which it was still in the square, so the lanes still followed are those
// whose count is the number of the step before; `in` holds them too where
// masks have registers of their own (lanesFollowed).
struct BlockVector {
    V& x;
    V& y;
    V& xsq;
    V& ysq;
    const V& cx;
    VI& count;
    M& in;
};

// Lanes of the row in vector `v` of a block of `inBlock` samples.
HWY_INLINE std::size_t lanesInRow(std::size_t inBlock, std::size_t v, std::size_t lanes)
{
    return inBlock > v * lanes ? std::min(inBlock - v * lanes, lanes) : 0;
}

// Whether any lane of the block lies near the shortcut's regions: one test
// for the whole block, since most blocks lie far from them. Lanes past the
// end of the row may count; they only cost the test.
HWY_INLINE bool blockNearShortcut(D d, const V& cx0, const V& cx1, const V& cx2, const V& cx3, const V& cy)
{
    return !hn::AllFalse(d, hn::Or(hn::Or(nearShortcutRegions(d, cx0, cy), nearShortcutRegions(d, cx1, cy)),
                                   hn::Or(nearShortcutRegions(d, cx2, cy), nearShortcutRegions(d, cx3, cy))));
}

// The starting counts of a vector. A lane that needs no step, past the row
// or settled by the shortcut, starts with the cap: no step number before the
// cap equals it, and it is a settled lane's escape count.
HWY_INLINE VI startBlockVector(D d, const V& cx, const V& cy, std::size_t present, const VI& cap, bool nearShortcut)
{
    const DI di;
    M needsNoStep = hn::Not(hn::FirstN(d, present));
    if (nearShortcut) {
        needsNoStep = hn::Or(needsNoStep, settledByShortcut(d, cx, cy));
    }
    return hn::IfThenElseZero(hn::RebindMask(di, needsNoStep), cap);
}

// The lanes still followed before step `previousStep` + 1. AVX-512 keeps
// them in a mask register from step to step, which saves a comparison; a
// carried mask would take a vector register on the other targets, where the
// block's vectors already fill them, so there they come from the counts.
HWY_INLINE M lanesFollowed(D d, BlockVector v, const VI& previousStep)
{
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX3
    (void)d;
    (void)previousStep;
    return v.in;
#else
    return hn::RebindMask(d, hn::Eq(v.count, previousStep));
#endif
}

// Moves the lanes that were still in before this step and whose new
// iterate (x, y) lies inside the square on to `stepNumber`, and returns them.
HWY_INLINE M countStep(D d, BlockVector v, const VI& previousStep, const VI& stepNumber)
{
    const DI di;
    v.in = notAtLeastTwoAmong(d, largerMagnitude(v.x, v.y), lanesFollowed(d, v, previousStep));
    v.count = hn::IfThenElse(hn::RebindMask(di, v.in), stepNumber, v.count);
    return v.in;
}

// The first step of a vector. Every orbit starts at 0, so the step's
// products and the difference of the squares are +0, and what is left of it
// is the two additions of the point to +0, exactly as the plain loop forms
// them. `y` and `ysq` are the row's, the same for every vector.
HWY_INLINE M firstBlockStep(D d, BlockVector v, const V& y, const V& ysq)
{
    const DI di;
    v.x = hn::Add(hn::Zero(d), v.cx);
    v.xsq = hn::Mul(v.x, v.x);
    v.y = y;
    v.ysq = ysq;
    v.in = hn::RebindMask(d, hn::Eq(v.count, hn::Zero(di)));
    return countStep(d, v, hn::Zero(di), hn::Set(di, 1));
}

// One further step of a vector; returns the lanes still in after it.
HWY_INLINE M stepBlockVector(D d, BlockVector v, const V& cy, const VI& previousStep, const VI& stepNumber)
{
    advanceOrbit(d, v.x, v.y, v.xsq, v.ysq, v.cx, cy);
    return countStep(d, v, previousStep, stepNumber);
}

// The first step of the block; returns whether any lane is still in.
HWY_INLINE bool firstStepOfBlock(D d, const V& cy, BlockVector v0, BlockVector v1, BlockVector v2, BlockVector v3)
{
    const V y = hn::Add(hn::Zero(d), cy);
    const V ysq = hn::Mul(y, y);
    const M in0 = firstBlockStep(d, v0, y, ysq);
    const M in1 = firstBlockStep(d, v1, y, ysq);
    const M in2 = firstBlockStep(d, v2, y, ysq);
    const M in3 = firstBlockStep(d, v3, y, ysq);
    return !hn::AllFalse(d, hn::Or(hn::Or(in0, in1), hn::Or(in2, in3)));
}

// One further step of the block; returns whether any lane is still in.
HWY_INLINE bool stepBlock(D d, const V& cy, const VI& previousStep, const VI& stepNumber, BlockVector v0,
                          BlockVector v1, BlockVector v2, BlockVector v3)
{
    const M in0 = stepBlockVector(d, v0, cy, previousStep, stepNumber);
    const M in1 = stepBlockVector(d, v1, cy, previousStep, stepNumber);
    const M in2 = stepBlockVector(d, v2, cy, previousStep, stepNumber);
    const M in3 = stepBlockVector(d, v3, cy, previousStep, stepNumber);
    return !hn::AllFalse(d, hn::Or(hn::Or(in0, in1), hn::Or(in2, in3)));
}

// Steps the block until no lane is in the square or `stepLimit` steps are
// taken; returns the steps taken.
HWY_INLINE int iterateBlock(D d, const V& cy, int stepLimit, BlockVector v0, BlockVector v1, BlockVector v2,
                            BlockVector v3)
{
    const DI di;
    if (stepLimit <= 0) {
        return 0;
    }
    bool anyIn = firstStepOfBlock(d, cy, v0, v1, v2, v3);
    VI stepNumber = hn::Set(di, 1);
    int steps = 1;
    while (steps < stepLimit && anyIn) {
        const VI previousStep = stepNumber;
        stepNumber = hn::Add(stepNumber, hn::Set(di, 1));
        anyIn = stepBlock(d, cy, previousStep, stepNumber, v0, v1, v2, v3);
        ++steps;
    }
    return steps;
}

// Stores the heights of the block's counts from grid index `first`: whole
// vectors when the block is whole, else only its `inBlock` samples.
HWY_INLINE void storeBlockHeights(D d, const KernelRun& run, std::size_t first, std::size_t inBlock, const VI& cap,
                                  const VI& count0, const VI& count1, const VI& count2, const VI& count3)
{
    const DI di;
    const std::size_t lanes = hn::Lanes(d);
    std::uint16_t* heights = run.rectangle.heights + first;
    // All four counted from the cap before either way of storing: so formed,
    // GCC gives the block's stepping loop its tightest register allocation
    // on AVX2, where the block's vectors outnumber the registers.
    const VI fromCap0 = hn::Sub(cap, count0), fromCap1 = hn::Sub(cap, count1), fromCap2 = hn::Sub(cap, count2),
             fromCap3 = hn::Sub(cap, count3);
    if (inBlock == BLOCK_VECTORS * lanes) {
        storeHeightVector(run, heights, fromCap0, cap);
        storeHeightVector(run, heights + lanes, fromCap1, cap);
        storeHeightVector(run, heights + 2 * lanes, fromCap2, cap);
        storeHeightVector(run, heights + 3 * lanes, fromCap3, cap);
    } else {
        std::int64_t counts[BLOCK_VECTORS * MAX_LANES_THIS_TARGET];
        hn::StoreU(count0, di, counts);
        hn::StoreU(count1, di, counts + lanes);
        hn::StoreU(count2, di, counts + 2 * lanes);
        hn::StoreU(count3, di, counts + 3 * lanes);
        storeHeights(run, heights, counts, inBlock);
    }
}

// Queues the lanes still in after the block's last step, `steps` (before any
// step, the lanes that need steps), with their grid indices from `first`.
HWY_INLINE void queueBlockSurvivors(D d, KernelRun& run, std::size_t first, int steps, const V& cy, BlockVector v0,
                                    BlockVector v1, BlockVector v2, BlockVector v3)
{
    const DI di;
    const VI lastStep = hn::Set(di, steps);
    const auto start = static_cast<std::int64_t>(first);
    const auto lanes = static_cast<std::int64_t>(hn::Lanes(d));
    queueSurvivors(d, run.queue, v0.cx, cy, v0.x, v0.y, start, hn::RebindMask(d, hn::Eq(v0.count, lastStep)));
    queueSurvivors(d, run.queue, v1.cx, cy, v1.x, v1.y, start + lanes, hn::RebindMask(d, hn::Eq(v1.count, lastStep)));
    queueSurvivors(d, run.queue, v2.cx, cy, v2.x, v2.y, start + 2 * lanes,
                   hn::RebindMask(d, hn::Eq(v2.count, lastStep)));
    queueSurvivors(d, run.queue, v3.cx, cy, v3.x, v3.y, start + 3 * lanes,
                   hn::RebindMask(d, hn::Eq(v3.count, lastStep)));
}

// Moves the block cursor past a block of `inBlock` samples.
inline void moveToNextBlock(KernelRun& run, std::size_t inBlock)
{
    run.cursor.nextColumn += inBlock;
    if (run.cursor.nextColumn == run.rectangle.columns) {
        run.cursor.nextColumn = 0;
        ++run.cursor.nextRow;
    }
}

// Runs the next block of the current row: its counts start, it steps, its
// heights are stored, its survivors queued.
HWY_INLINE void runNextBlock(D d, KernelRun& run)
{
    // Four named vectors, not an array: SVE vectors cannot be array elements.
    static_assert(BLOCK_VECTORS == 4);
    const DI di;
    const std::size_t lanes = hn::Lanes(d);
    const std::size_t inBlock = std::min(BLOCK_VECTORS * lanes, run.rectangle.columns - run.cursor.nextColumn);
    const std::size_t first = run.cursor.nextRow * run.rectangle.columns + run.cursor.nextColumn;
    const double* cxs = run.rectangle.columnCx + run.cursor.nextColumn;
    const V cx0 = hn::LoadU(d, cxs), cx1 = hn::LoadU(d, cxs + lanes), cx2 = hn::LoadU(d, cxs + 2 * lanes),
            cx3 = hn::LoadU(d, cxs + 3 * lanes);
    const V cy = hn::Set(d, run.rectangle.rowCy[run.cursor.nextRow]);
    const VI cap = hn::Set(di, static_cast<std::int64_t>(run.rectangle.maxIterations));
    const bool near = blockNearShortcut(d, cx0, cx1, cx2, cx3, cy);
    VI count0 = startBlockVector(d, cx0, cy, lanesInRow(inBlock, 0, lanes), cap, near);
    VI count1 = startBlockVector(d, cx1, cy, lanesInRow(inBlock, 1, lanes), cap, near);
    VI count2 = startBlockVector(d, cx2, cy, lanesInRow(inBlock, 2, lanes), cap, near);
    VI count3 = startBlockVector(d, cx3, cy, lanesInRow(inBlock, 3, lanes), cap, near);
    const V zero = hn::Zero(d);
    V x0 = zero, y0 = zero, xsq0 = zero, ysq0 = zero, x1 = zero, y1 = zero, xsq1 = zero, ysq1 = zero;
    V x2 = zero, y2 = zero, xsq2 = zero, ysq2 = zero, x3 = zero, y3 = zero, xsq3 = zero, ysq3 = zero;
    M in0 = hn::FirstN(d, 0), in1 = in0, in2 = in0, in3 = in0;
    const BlockVector v0{x0, y0, xsq0, ysq0, cx0, count0, in0}, v1{x1, y1, xsq1, ysq1, cx1, count1, in1},
        v2{x2, y2, xsq2, ysq2, cx2, count2, in2}, v3{x3, y3, xsq3, ysq3, cx3, count3, in3};

    const int stepLimit = std::min(run.cursor.blockSteps, run.rectangle.maxIterations);
    const int steps = iterateBlock(d, cy, stepLimit, v0, v1, v2, v3);
    storeBlockHeights(d, run, first, inBlock, cap, count0, count1, count2, count3);
    // Survivors exist only when the block ran out of steps before the cap.
    if (steps == stepLimit && stepLimit < run.rectangle.maxIterations) {
        queueBlockSurvivors(d, run, first, steps, cy, v0, v1, v2, v3);
    }
    moveToNextBlock(run, inBlock);
}

// Moves the pending samples to the front and runs blocks while the queue has
// room for all their survivors.
// NOLINTNEXTLINE(misc-definitions-in-headers): only escape_kernel.cpp includes this file, once per target namespace
HWY_NOINLINE void topUpQueue(D d, KernelRun& run)
{
    compactQueue(run.queue);
    while (run.queue.tail + BLOCK_VECTORS * hn::Lanes(d) <= QUEUE_CAPACITY && run.cursor.nextRow < run.rectangle.rows) {
        runNextBlock(d, run);
    }
    padQueue(run.queue);
}

} // namespace HWY_NAMESPACE
} // namespace escape_kernel
HWY_AFTER_NAMESPACE();

#endif // VELLACOR_FRACTAL_KERNEL_BLOCK_PASS_INL_H_
