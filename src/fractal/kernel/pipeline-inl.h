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

// Samples one pass may finish at most: every group once in its step and once
// more in a check.
HWY_INLINE std::size_t finishedPerPass(D d)
{
    return 2 * LANE_GROUPS * hn::Lanes(d);
}

// Runs blocks when fewer samples are pending than a pass may need: a lane
// that found none would go idle for good.
HWY_INLINE void keepQueueAhead(D d, SampleQueue& q)
{
    if (q.tail - q.head < finishedPerPass(d) && q.nextRow < q.rows) {
        topUpQueue(d, q);
    }
}

// Stores the logged heights when the log might not hold a pass's results.
HWY_INLINE void keepLogRoom(D d, ResultLog& log, const SampleQueue& q)
{
    if (log.size + finishedPerPass(d) > LOG_CAPACITY) {
        storeLogged(log, q);
    }
}

// Computes the rectangle of the queue, with cycle detection if kCycles.
template <bool kCycles>
void runPipeline(D d, SampleQueue& q, ResultLog& log)
{
    const DI di;
    const VI cap = hn::Set(di, static_cast<std::int64_t>(q.maxIterations));
    // Three named groups, not an array: vectors cannot be array elements on
    // SVE, and named locals stay in registers everywhere.
    static_assert(LANE_GROUPS == 3);
    V x0, y0, xsq0, ysq0, cx0, cy0, savedX0, savedY0, x1, y1, xsq1, ysq1, cx1, cy1, savedX1, savedY1;
    V x2, y2, xsq2, ysq2, cx2, cy2, savedX2, savedY2;
    VI deadline0, index0, deadline1, index1, deadline2, index2;
    const LaneGroup group0{x0, y0, xsq0, ysq0, cx0, cy0, deadline0, index0, savedX0, savedY0};
    const LaneGroup group1{x1, y1, xsq1, ysq1, cx1, cy1, deadline1, index1, savedX1, savedY1};
    const LaneGroup group2{x2, y2, xsq2, ysq2, cx2, cy2, deadline2, index2, savedX2, savedY2};

    topUpQueue(d, q);
    std::ptrdiff_t busyLanes = startGroup(d, group0, q, cap);
    busyLanes += startGroup(d, group1, q, cap);
    busyLanes += startGroup(d, group2, q, cap);
    for (std::int64_t pass = 1; busyLanes > 0; ++pass) {
        keepQueueAhead(d, q);
        keepLogRoom(d, log, q);
        const VI passes = hn::Set(di, pass);
        const VI capAfterPass = hn::Add(passes, cap);
        busyLanes += stepGroup(d, group0, cap, capAfterPass, q, log);
        busyLanes += stepGroup(d, group1, cap, capAfterPass, q, log);
        busyLanes += stepGroup(d, group2, cap, capAfterPass, q, log);
        if (pass % CHECK_INTERVAL == 0) {
            busyLanes += checkGroup<kCycles>(d, group0, passes, cap, capAfterPass, q, log);
            busyLanes += checkGroup<kCycles>(d, group1, passes, cap, capAfterPass, q, log);
            busyLanes += checkGroup<kCycles>(d, group2, passes, cap, capAfterPass, q, log);
        }
    }
    storeLogged(log, q);
}

} // namespace HWY_NAMESPACE
} // namespace escape_kernel
HWY_AFTER_NAMESPACE();

#endif // VELLACOR_FRACTAL_KERNEL_PIPELINE_INL_H_
