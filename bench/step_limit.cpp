// The machine's limit for the escape-time step: the kernel's own step (its
// products, no fused operation, the square escape test and a masked count
// update) on independent vectors of orbits that never escape, so that
// nothing but the step's operations takes time. Compiled for every target
// Highway compiles the kernel for; the caller picks one by restricting the
// dispatch.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "step_limit.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "fractal/kernel/orbit_step-inl.h"
#include "fractal/kernel/vector_types-inl.h"
#include "step_limit.h"

#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace escape_kernel {
namespace HWY_NAMESPACE {

// One vector of never-escaping orbits: references to named locals, since SVE
// vectors can be neither members nor array elements.
struct LimitVector {
    V& x;
    V& y;
    V& xsq;
    V& ysq;
    V& cx;
    VI& count;
};

// Points well inside the main cardioid, a little apart in every vector and
// lane, whose orbits settle on the fixed point and never leave the square.
HWY_INLINE void startLimitVector(D d, LimitVector v, double offset)
{
    const DI di;
    v.x = v.y = v.xsq = v.ysq = hn::Zero(d);
    v.cx = hn::Add(hn::Set(d, -0.2 + offset), hn::Mul(hn::Iota(d, 0.0), hn::Set(d, 1e-3)));
    v.count = hn::Zero(di);
}

// One step of a vector with its escape test and its masked count update.
HWY_INLINE void stepLimitVector(D d, LimitVector v, const V& cy)
{
    const DI di;
    advanceOrbit(d, v.x, v.y, v.xsq, v.ysq, v.cx, cy);
    const M stillIn = notAtLeastTwoAmong(d, largerMagnitude(v.x, v.y), hn::FirstN(d, hn::Lanes(d)));
    v.count = hn::IfThenElse(hn::RebindMask(di, stillIn), hn::Add(v.count, hn::Set(di, 1)), v.count);
}

// The sum of the counts, so that no step can be left out.
HWY_INLINE std::int64_t sumCounts(const VI& a, const VI& b, const VI& c, const VI& e)
{
    const DI di;
    return hn::GetLane(hn::SumOfLanes(di, hn::Add(hn::Add(a, b), hn::Add(c, e))));
}

// Steps four vectors `steps` times, or eight with kEight.
template <bool kEight>
HWY_INLINE std::int64_t stepVectors(std::int64_t steps)
{
    const D d;
    V x0, y0, s0, t0, c0, x1, y1, s1, t1, c1, x2, y2, s2, t2, c2, x3, y3, s3, t3, c3;
    V x4, y4, s4, t4, c4, x5, y5, s5, t5, c5, x6, y6, s6, t6, c6, x7, y7, s7, t7, c7;
    VI n0, n1, n2, n3, n4, n5, n6, n7;
    const LimitVector v0{x0, y0, s0, t0, c0, n0}, v1{x1, y1, s1, t1, c1, n1}, v2{x2, y2, s2, t2, c2, n2},
        v3{x3, y3, s3, t3, c3, n3}, v4{x4, y4, s4, t4, c4, n4}, v5{x5, y5, s5, t5, c5, n5}, v6{x6, y6, s6, t6, c6, n6},
        v7{x7, y7, s7, t7, c7, n7};
    const LimitVector all[] = {v0, v1, v2, v3, v4, v5, v6, v7};
    for (int k = 0; k < 8; ++k) {
        startLimitVector(d, all[k], 0.01 * k);
    }
    const V cy = hn::Set(d, 0.1);
    for (std::int64_t s = 0; s < steps; ++s) {
        stepLimitVector(d, v0, cy);
        stepLimitVector(d, v1, cy);
        stepLimitVector(d, v2, cy);
        stepLimitVector(d, v3, cy);
        if (kEight) {
            stepLimitVector(d, v4, cy);
            stepLimitVector(d, v5, cy);
            stepLimitVector(d, v6, cy);
            stepLimitVector(d, v7, cy);
        }
    }
    return sumCounts(n0, n1, n2, n3) + sumCounts(n4, n5, n6, n7);
}

std::int64_t StepFour(std::int64_t steps)
{
    return stepVectors<false>(steps);
}

std::int64_t StepEight(std::int64_t steps)
{
    return stepVectors<true>(steps);
}

std::int64_t LanesOfTarget()
{
    return static_cast<std::int64_t>(hn::Lanes(D()));
}

} // namespace HWY_NAMESPACE
} // namespace escape_kernel
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

// Inside the namespace, with the per-target functions unqualified: a build
// that compiles a single target turns HWY_DYNAMIC_DISPATCH(F) into that
// target's namespace followed by F.
namespace escape_kernel {

HWY_EXPORT(StepFour);
HWY_EXPORT(StepEight);
HWY_EXPORT(LanesOfTarget);

static std::int64_t dispatchSteps(std::int64_t steps, bool eightVectors)
{
    return eightVectors ? HWY_DYNAMIC_DISPATCH(StepEight)(steps) : HWY_DYNAMIC_DISPATCH(StepFour)(steps);
}

static std::int64_t dispatchLanes()
{
    return HWY_DYNAMIC_DISPATCH(LanesOfTarget)();
}

} // namespace escape_kernel

std::int64_t stepNeverEscaping(std::int64_t steps, bool eightVectors)
{
    return escape_kernel::dispatchSteps(steps, eightVectors);
}

std::int64_t lanesOfDispatchedTarget()
{
    return escape_kernel::dispatchLanes();
}

#endif // HWY_ONCE
