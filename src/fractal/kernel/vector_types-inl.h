// The escape-time kernel's vector types for the instruction set Highway is
// compiling it for: doubles for the orbits and points, 64-bit integers for
// counts and grid indices, in vectors of at most MAX_LANES_ANY_TARGET lanes.
//
// Highway includes every -inl.h of the kernel once per target (see
// escape_kernel.cpp), hence the include guard that toggles with
// HWY_TARGET_TOGGLE.

#if defined(VELLACOR_FRACTAL_KERNEL_VECTOR_TYPES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef VELLACOR_FRACTAL_KERNEL_VECTOR_TYPES_INL_H_
#undef VELLACOR_FRACTAL_KERNEL_VECTOR_TYPES_INL_H_
#else
#define VELLACOR_FRACTAL_KERNEL_VECTOR_TYPES_INL_H_
#endif

#include "fractal/kernel/tunables.h"

#include <hwy/highway.h>

#include <cstddef>

HWY_BEFORE_NAMESPACE();
namespace escape_kernel {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::CappedTag<double, MAX_LANES_ANY_TARGET>;
using DI = hn::RebindToSigned<D>;
using DU = hn::RebindToUnsigned<D>;
using V = hn::Vec<D>;
using VI = hn::Vec<DI>;
using M = hn::Mask<D>;

// Lanes of the widest vector this target may have; the actual count,
// hn::Lanes(d), is known only at run time on SVE.
inline constexpr std::size_t MAX_LANES_THIS_TARGET = hn::MaxLanes(D());
static_assert(MAX_LANES_THIS_TARGET <= MAX_LANES_ANY_TARGET);

} // namespace HWY_NAMESPACE
} // namespace escape_kernel
HWY_AFTER_NAMESPACE();

#endif // VELLACOR_FRACTAL_KERNEL_VECTOR_TYPES_INL_H_
