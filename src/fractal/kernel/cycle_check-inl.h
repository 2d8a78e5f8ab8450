// The cycle check of the per-lane refill. In floating point an orbit
// attracted to a cycle comes to repeat one state (x, y) exactly, bit for bit;
// from then on it repeats forever inside the square, so its count is the
// cap. Each lane compares its state with a saved one of its own orbit, and
// the saved state is replaced at the first check after the lane's step count
// passes a power of two (Brent's scheme), so a cycle of any length is found
// within a few times its length once the orbit has settled. Equal bit
// patterns, not a tolerance: the next steps are then the same operations on
// the same values, so no height can change.
//
// The refill runs the check every CHECK_INTERVAL passes, with the check for
// the cap, from the cap CYCLES_FROM_CAP on.
// Included once per target, like every -inl.h of the kernel.

#if defined(VELLACOR_FRACTAL_KERNEL_CYCLE_CHECK_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef VELLACOR_FRACTAL_KERNEL_CYCLE_CHECK_INL_H_
#undef VELLACOR_FRACTAL_KERNEL_CYCLE_CHECK_INL_H_
#else
#define VELLACOR_FRACTAL_KERNEL_CYCLE_CHECK_INL_H_
#endif

#include "fractal/kernel/tunables.h"
#include "fractal/kernel/vector_types-inl.h"

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace escape_kernel {
namespace HWY_NAMESPACE {

// The saved state of a lane with none yet: all bits set, a NaN, which no
// state of a lane still in the square can equal.
HWY_INLINE V noSavedState(D d)
{
    const DI di;
    return hn::BitCast(d, hn::Set(di, -1));
}

// The lanes whose state (x, y) equals their saved one, bit for bit.
HWY_INLINE M inCycle(D d, const V& x, const V& y, const V& savedX, const V& savedY)
{
    const DI di;
    const auto sameX = hn::Eq(hn::BitCast(di, x), hn::BitCast(di, savedX));
    const auto sameY = hn::Eq(hn::BitCast(di, y), hn::BitCast(di, savedY));
    return hn::RebindMask(d, hn::And(sameX, sameY));
}

// The lanes whose step count t passed a power of two since the previous
// check, CHECK_INTERVAL steps ago, and those checked for the first time: with
// u = max(t - interval, 0), the highest bit of t is not one of u's exactly
// when t xor u exceeds u. Idle lanes have t < 0 and never save.
HWY_INLINE M dueForSaving(D d, const VI& steps)
{
    const DI di;
    const VI before = hn::Max(hn::Sub(steps, hn::Set(di, CHECK_INTERVAL)), hn::Zero(di));
    return hn::RebindMask(d, hn::Gt(hn::Xor(steps, before), before));
}

// The lanes caught in a cycle at this check; the others save their state
// when due. `steps` holds each lane's step count.
HWY_INLINE M caughtInCycle(D d, const V& x, const V& y, V& savedX, V& savedY, const VI& steps)
{
    const M caught = inCycle(d, x, y, savedX, savedY);
    const M save = dueForSaving(d, steps);
    savedX = hn::IfThenElse(save, x, savedX);
    savedY = hn::IfThenElse(save, y, savedY);
    return caught;
}

} // namespace HWY_NAMESPACE
} // namespace escape_kernel
HWY_AFTER_NAMESPACE();

#endif // VELLACOR_FRACTAL_KERNEL_CYCLE_CHECK_INL_H_
