// The escape-time kernel's driver: the stages a sample goes through, in
// order. The first pass in blocks of neighbours (block_pass-inl.h) settles
// samples by the shortcut (shortcut-inl.h) or by stepping (orbit_step-inl.h)
// and stores their heights (height_store-inl.h); the samples it leaves in
// the square wait in the queue (sample_queue-inl.h) for the per-lane refill
// (lane_refill-inl.h), whose periodic check finds the lanes at the cap and,
// with cycle detection, those caught in a cycle (cycle_check-inl.h); their
// counts are logged and stored in batches. Samples move between lanes and
// memory by the lane moves (lane_moves-inl.h).
// Included once per target, like every -inl.h of the kernel.

#if defined(VELLACOR_FRACTAL_KERNEL_PIPELINE_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef VELLACOR_FRACTAL_KERNEL_PIPELINE_INL_H_
#undef VELLACOR_FRACTAL_KERNEL_PIPELINE_INL_H_
#else
#define VELLACOR_FRACTAL_KERNEL_PIPELINE_INL_H_
#endif

#include "fractal/kernel/block_pass-inl.h"
#include "fractal/kernel/height_store-inl.h"
#include "fractal/kernel/lane_refill-inl.h"
#include "fractal/kernel/sample_queue-inl.h"
#include "fractal/kernel/tunables.h"
#include "fractal/kernel/vector_types-inl.h"

#include <hwy/highway.h>

#include <cstddef>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace escape_kernel {
namespace HWY_NAMESPACE {

// Samples one pass may finish at most: every refill vector once in its step and once
// more in a check.
HWY_INLINE std::size_t finishedPerPass(D d)
{
    return 2 * REFILL_VECTORS * hn::Lanes(d);
}

// Runs blocks when fewer samples are pending than a pass may need: a lane
// that found none would go idle for good.
HWY_INLINE void keepQueueAhead(D d, KernelRun& run)
{
    if (run.queue.tail - run.queue.head < finishedPerPass(d) && run.cursor.nextRow < run.rectangle.rows) {
        topUpQueue(d, run);
    }
}

// Stores the logged heights when the log might not hold a pass's results.
HWY_INLINE void keepLogRoom(D d, ResultLog& log, const KernelRun& run)
{
    if (log.size + finishedPerPass(d) > LOG_CAPACITY) {
        storeLogged(log, run);
    }
}

// Computes the rectangle of the queue, with cycle detection if kCycles.
template <bool kCycles>
void runPipeline(D d, KernelRun& run, ResultLog& log)
{
    const DI di;
    const VI cap = hn::Set(di, static_cast<std::int64_t>(run.rectangle.maxIterations));
    // Four named refill vectors, not an array: vectors cannot be array elements on
    // SVE, and named locals stay in registers everywhere.
    static_assert(REFILL_VECTORS == 4);
    V x0, y0, xsq0, ysq0, cx0, cy0, savedX0, savedY0, x1, y1, xsq1, ysq1, cx1, cy1, savedX1, savedY1;
    V x2, y2, xsq2, ysq2, cx2, cy2, savedX2, savedY2, x3, y3, xsq3, ysq3, cx3, cy3, savedX3, savedY3;
    VI deadline0, index0, deadline1, index1, deadline2, index2, deadline3, index3;
    const RefillVector refill0{x0, y0, xsq0, ysq0, cx0, cy0, deadline0, index0, savedX0, savedY0};
    const RefillVector refill1{x1, y1, xsq1, ysq1, cx1, cy1, deadline1, index1, savedX1, savedY1};
    const RefillVector refill2{x2, y2, xsq2, ysq2, cx2, cy2, deadline2, index2, savedX2, savedY2};
    const RefillVector refill3{x3, y3, xsq3, ysq3, cx3, cy3, deadline3, index3, savedX3, savedY3};

    topUpQueue(d, run);
    std::ptrdiff_t busyLanes = startRefillVector(d, refill0, run, cap);
    busyLanes += startRefillVector(d, refill1, run, cap);
    busyLanes += startRefillVector(d, refill2, run, cap);
    busyLanes += startRefillVector(d, refill3, run, cap);
    for (std::int64_t pass = 1; busyLanes > 0; ++pass) {
        keepQueueAhead(d, run);
        keepLogRoom(d, log, run);
        const VI passes = hn::Set(di, pass);
        const VI capAfterPass = hn::Add(passes, cap);
        busyLanes += stepRefillVector(d, refill0, cap, capAfterPass, run, log);
        busyLanes += stepRefillVector(d, refill1, cap, capAfterPass, run, log);
        busyLanes += stepRefillVector(d, refill2, cap, capAfterPass, run, log);
        busyLanes += stepRefillVector(d, refill3, cap, capAfterPass, run, log);
        if (pass % CHECK_INTERVAL == 0) {
            busyLanes += checkRefillVector<kCycles>(d, refill0, passes, cap, capAfterPass, run, log);
            busyLanes += checkRefillVector<kCycles>(d, refill1, passes, cap, capAfterPass, run, log);
            busyLanes += checkRefillVector<kCycles>(d, refill2, passes, cap, capAfterPass, run, log);
            busyLanes += checkRefillVector<kCycles>(d, refill3, passes, cap, capAfterPass, run, log);
        }
    }
    storeLogged(log, run);
}

} // namespace HWY_NAMESPACE
} // namespace escape_kernel
HWY_AFTER_NAMESPACE();

#endif // VELLACOR_FRACTAL_KERNEL_PIPELINE_INL_H_
