// One orbit step: z <- z^2 + c in every lane of a vector, and the test of
// the new iterate against the escape square. The first pass in blocks and the
// per-lane refill both step with it.
//
// A step does the plain loop's operations in the plain loop's order, each
// rounded as it is formed: the product x * y doubled, then cy added; the
// difference of the carried squares, then cx added. Nothing is fused (the
// whole program is built with -ffp-contract=off, and no fused operation of
// Highway is used), so every lane's orbit is the plain loop's, bit for bit.
// Included once per target, like every -inl.h of the kernel.

#if defined(VELLACOR_FRACTAL_KERNEL_ORBIT_STEP_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef VELLACOR_FRACTAL_KERNEL_ORBIT_STEP_INL_H_
#undef VELLACOR_FRACTAL_KERNEL_ORBIT_STEP_INL_H_
#else
#define VELLACOR_FRACTAL_KERNEL_ORBIT_STEP_INL_H_
#endif

#include "fractal/kernel/vector_types-inl.h"

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace escape_kernel {
namespace HWY_NAMESPACE {

#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX3

// The larger of |x| and |y|: range operation 3 (the larger absolute value)
// with the sign cleared, one instruction.
HWY_INLINE V largerMagnitude(V x, V y)
{
    return V{_mm512_range_pd(x.raw, y.raw, 0x0B)};
}

// The lanes of `among` where larger >= 2 does not hold: one compare under a
// mask. "Not greater or equal, unordered" keeps a NaN in, as the plain test
// does.
HWY_INLINE M notAtLeastTwoAmong(D, V larger, M among)
{
    return M{_mm512_mask_cmp_pd_mask(among.raw, larger.raw, _mm512_set1_pd(2.0), _CMP_NGE_UQ)};
}

#else

HWY_INLINE V largerMagnitude(V x, V y)
{
    return hn::Max(hn::Abs(x), hn::Abs(y));
}

HWY_INLINE M notAtLeastTwoAmong(D d, V larger, M among)
{
    return hn::AndNot(hn::Ge(larger, hn::Set(d, 2.0)), among);
}

#endif

// Steps every lane once.
HWY_INLINE void advanceOrbit(D d, V& x, V& y, V& xsq, V& ysq, const V& cx, const V& cy)
{
    // Doubling is exact, so 2 * xy is xy + xy bit for bit; as a product it
    // leaves the adder to the other three additions.
    y = hn::Add(hn::Mul(hn::Mul(x, y), hn::Set(d, 2.0)), cy);
    x = hn::Add(hn::Sub(xsq, ysq), cx);
    xsq = hn::Mul(x, x);
    ysq = hn::Mul(y, y);
}

// Steps every lane once and returns the lanes whose new iterate lies outside
// the square. The four tests x >= 2, y >= 2, x <= -2, y <= -2 are
// max(|x|, |y|) >= 2 wherever the values are numbers; a lane holds NaN only
// once it has long escaped.
HWY_INLINE M stepOrbit(D d, V& x, V& y, V& xsq, V& ysq, const V& cx, const V& cy)
{
    advanceOrbit(d, x, y, xsq, ysq, cx, cy);
    return hn::Ge(largerMagnitude(x, y), hn::Set(d, 2.0));
}

} // namespace HWY_NAMESPACE
} // namespace escape_kernel
HWY_AFTER_NAMESPACE();

#endif // VELLACOR_FRACTAL_KERNEL_ORBIT_STEP_INL_H_
