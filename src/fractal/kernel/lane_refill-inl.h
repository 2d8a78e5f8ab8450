// The per-lane refill: every vector lane follows one of the samples the first
// pass left in the square. When a lane's sample escapes, reaches the cap or
// is caught in a cycle, its count goes to the log and the lane takes the next
// pending sample at once, so no lane idles while its neighbours iterate.
//
// A pass steps every lane and tests only for escape. Every CHECK_INTERVAL
// passes a check finds the lanes that have reached the cap (and, with cycle
// detection, those caught in a cycle); a lane may step on past the cap until
// the next check, and one that escapes there has, like one that never
// escapes, the cap as its count.
// Included once per target, like every -inl.h of the kernel.

#if defined(VELLACOR_FRACTAL_KERNEL_LANE_REFILL_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef VELLACOR_FRACTAL_KERNEL_LANE_REFILL_INL_H_
#undef VELLACOR_FRACTAL_KERNEL_LANE_REFILL_INL_H_
#else
#define VELLACOR_FRACTAL_KERNEL_LANE_REFILL_INL_H_
#endif

#include "fractal/kernel/cycle_check-inl.h"
#include "fractal/kernel/height_store-inl.h"
#include "fractal/kernel/lane_moves-inl.h"
#include "fractal/kernel/orbit_step-inl.h"
#include "fractal/kernel/sample_queue-inl.h"
#include "fractal/kernel/vector_types-inl.h"

#include <hwy/highway.h>

#include <cstddef>
#include <cstdint>
#include <limits>

HWY_BEFORE_NAMESPACE();
namespace escape_kernel {
namespace HWY_NAMESPACE {

// One vector of the refill: references to the driver's named
// locals, since SVE vectors are sizeless and can be neither members nor
// array elements.
struct RefillVector {
    V& x; // the orbit and its squares
    V& y;
    V& xsq;
    V& ysq;
    V& cx; // its point
    V& cy;
    VI& deadline; // the pass at which it reaches the cap
    VI& index;    // its sample's index in the grid, -1 while idle
    V& savedX;    // the state saved for the cycle check
    V& savedY;
};

// Every lane idle: the point 0, whose orbit stays at 0 and never leaves.
HWY_INLINE void makeIdle(D d, RefillVector g)
{
    const DI di;
    g.x = g.y = g.xsq = g.ysq = g.cx = g.cy = hn::Zero(d);
    g.deadline = hn::Zero(di);
    g.index = hn::Set(di, -1);
    g.savedX = g.savedY = noSavedState(d);
}

// The lanes of `take` go on with the next pending samples, in lane order,
// after the pass whose number plus the cap is `capAfterPass`, from the
// iterate the blocks' blockSteps steps left; past the last pending sample
// they go idle, with no deadline. Returns how many samples were taken.
HWY_INLINE std::size_t refillLanes(D d, RefillVector g, M take, KernelRun& run, const VI& capAfterPass)
{
    const DI di;
    const std::size_t head = run.queue.head;
    g.cx = spreadInto(d, g.cx, take, hn::LoadU(d, run.queue.cx.data() + head));
    g.cy = spreadInto(d, g.cy, take, hn::LoadU(d, run.queue.cy.data() + head));
    g.index = spreadInto(d, g.index, take, hn::LoadU(di, run.queue.index.data() + head));
    const M idle = hn::RebindMask(d, hn::Lt(g.index, hn::Zero(di)));
    // The steps already taken bring the cap nearer by as many passes.
    const VI deadline = hn::Sub(capAfterPass, hn::Set(di, run.cursor.blockSteps));
    g.deadline = hn::IfThenElse(hn::RebindMask(di, idle), hn::Set(di, std::numeric_limits<std::int64_t>::max()),
                                hn::IfThenElse(hn::RebindMask(di, take), deadline, g.deadline));
    // The squares are formed as the blocks formed them, from the same iterate.
    g.x = spreadInto(d, g.x, take, hn::LoadU(d, run.queue.x.data() + head));
    g.y = spreadInto(d, g.y, take, hn::LoadU(d, run.queue.y.data() + head));
    g.xsq = hn::IfThenElse(take, hn::Mul(g.x, g.x), g.xsq);
    g.ysq = hn::IfThenElse(take, hn::Mul(g.y, g.y), g.ysq);
    g.savedX = hn::IfThenElse(take, noSavedState(d), g.savedX);
    g.savedY = hn::IfThenElse(take, noSavedState(d), g.savedY);
    return takeFromHead(run.queue, hn::CountTrue(d, take));
}

// Starts a refill vector on the first pending samples, before the first pass;
// returns its busy lanes.
HWY_INLINE std::ptrdiff_t startRefillVector(D d, RefillVector g, KernelRun& run, const VI& cap)
{
    makeIdle(d, g);
    return static_cast<std::ptrdiff_t>(refillLanes(d, g, hn::FirstN(d, hn::Lanes(d)), run, cap));
}

// Logs the lanes of `finished` with the given escape counts and refills
// them. Returns the busy lanes gained, less those lost.
HWY_INLINE std::ptrdiff_t finishLanes(D d, RefillVector g, M finished, const VI& count, KernelRun& run, ResultLog& log,
                                      const VI& capAfterPass)
{
    logLanes(d, log, count, g.index, finished);
    const auto lost = static_cast<std::ptrdiff_t>(hn::CountTrue(d, finished));
    const std::size_t taken = refillLanes(d, g, finished, run, capAfterPass);
    return static_cast<std::ptrdiff_t>(taken) - lost;
}

// One pass of a refill vector: one step; lanes that escaped are logged and take new
// samples. Returns the busy lanes gained, less those lost.
HWY_INLINE std::ptrdiff_t stepRefillVector(D d, RefillVector g, const VI& cap, const VI& capAfterPass, KernelRun& run,
                                           ResultLog& log)
{
    const DI di;
    const M escaped = stepOrbit(d, g.x, g.y, g.xsq, g.ysq, g.cx, g.cy);
    if (hn::AllFalse(d, escaped)) {
        return 0;
    }
    // A lane that escaped on its step e has the count e - 1. It took its
    // first step in the pass after deadline - cap, so e = pass + cap -
    // deadline; past the cap its count is the cap.
    const VI count = hn::Min(hn::Sub(hn::Sub(capAfterPass, g.deadline), hn::Set(di, 1)), cap);
    return finishLanes(d, g, escaped, count, run, log, capAfterPass);
}

// The check of a refill vector after pass `passes`: lanes at the cap, and with
// kCycles those caught in a cycle, are logged with the cap as their count
// and take new samples. Returns the busy lanes gained, less those lost.
template <bool kCycles>
HWY_INLINE std::ptrdiff_t checkRefillVector(D d, RefillVector g, const VI& passes, const VI& cap,
                                            const VI& capAfterPass, KernelRun& run, ResultLog& log)
{
    const DI di;
    M finished = hn::RebindMask(d, hn::Lt(g.deadline, hn::Add(passes, hn::Set(di, 1))));
    if (kCycles) {
        const VI steps = hn::Sub(hn::Add(passes, cap), g.deadline);
        finished = hn::Or(finished, caughtInCycle(d, g.x, g.y, g.savedX, g.savedY, steps));
    }
    if (hn::AllFalse(d, finished)) {
        return 0;
    }
    return finishLanes(d, g, finished, cap, run, log, capAfterPass);
}

} // namespace HWY_NAMESPACE
} // namespace escape_kernel
HWY_AFTER_NAMESPACE();

#endif // VELLACOR_FRACTAL_KERNEL_LANE_REFILL_INL_H_
