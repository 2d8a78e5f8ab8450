// Lane moves: packing the lanes a mask selects to the front of a vector, and
// spreading the front lanes of a vector over the lanes a mask selects. They
// are how samples leave and enter lanes: the first pass packs its survivors
// into the queue, the refill spreads queued samples over its finished lanes,
// and the log packs their results.
//
// AVX-512 has one instruction for each move; every other target, SVE of any
// vector length included, drives a lane permutation from a table of lane
// numbers indexed by the mask's bits. Highway's own Compress is avoided on
// purpose: on some targets it rebuilds its permutation table on every call.
//
// The tables are built once; the moves, like every -inl.h of the kernel, once
// per target.

#ifndef VELLACOR_FRACTAL_KERNEL_LANE_MOVES_H_
#define VELLACOR_FRACTAL_KERNEL_LANE_MOVES_H_

#include "fractal/kernel/tunables.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace escape_kernel {

// A table of one 64-bit entry for each of the 256 masks of up to eight lanes.
template <typename EntryOfMask>
constexpr std::array<std::uint64_t, 256> laneTable(EntryOfMask entryOfMask)
{
    std::array<std::uint64_t, 256> table{};
    for (unsigned bits = 0; bits < 256; ++bits) {
        table[bits] = entryOfMask(bits);
    }
    return table;
}

// Byte `lane` counts the set bits of `bits` below `lane`: the rank of that
// lane among the lanes that take new samples.
constexpr std::uint64_t ranksBelow(unsigned bits)
{
    std::uint64_t packed = 0;
    unsigned below = 0;
    for (unsigned lane = 0; lane < MAX_LANES_ANY_TARGET; ++lane) {
        packed |= static_cast<std::uint64_t>(below) << (8 * lane);
        below += (bits >> lane) & 1u;
    }
    return packed;
}

// Byte k is the lane of the k-th set bit of `bits` (0 past the last): the
// lanes a mask selects, packed to the front in lane order.
constexpr std::uint64_t lanesSelected(unsigned bits)
{
    std::uint64_t packed = 0;
    unsigned rank = 0;
    for (unsigned lane = 0; lane < MAX_LANES_ANY_TARGET; ++lane) {
        if ((bits >> lane) & 1u) {
            packed |= static_cast<std::uint64_t>(lane) << (8 * rank++);
        }
    }
    return packed;
}

inline constexpr std::array<std::uint64_t, 256> PACKED_RANKS = laneTable(ranksBelow);
inline constexpr std::array<std::uint64_t, 256> PACKED_LANES = laneTable(lanesSelected);

} // namespace escape_kernel

#endif // VELLACOR_FRACTAL_KERNEL_LANE_MOVES_H_

#if defined(VELLACOR_FRACTAL_KERNEL_LANE_MOVES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef VELLACOR_FRACTAL_KERNEL_LANE_MOVES_INL_H_
#undef VELLACOR_FRACTAL_KERNEL_LANE_MOVES_INL_H_
#else
#define VELLACOR_FRACTAL_KERNEL_LANE_MOVES_INL_H_
#endif

#include "fractal/kernel/vector_types-inl.h"

#include <hwy/highway.h>

#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace escape_kernel {
namespace HWY_NAMESPACE {

#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX3

HWY_INLINE V packFront(D, V v, M mask)
{
    return V{_mm512_maskz_compress_pd(mask.raw, v.raw)};
}

HWY_INLINE VI packFront(D, VI v, M mask)
{
    return VI{_mm512_maskz_compress_epi64(mask.raw, v.raw)};
}

HWY_INLINE V spreadInto(D, V into, M mask, V front)
{
    return V{_mm512_mask_expand_pd(into.raw, mask.raw, front.raw)};
}

HWY_INLINE VI spreadInto(D, VI into, M mask, VI front)
{
    return VI{_mm512_mask_expand_epi64(into.raw, mask.raw, front.raw)};
}

#else

// The lanes a mask selects, as bits 0 .. Lanes(d) - 1.
HWY_INLINE unsigned maskBits(D d, M mask)
{
    std::uint8_t bits[8] = {};
    hn::StoreMaskBits(d, mask, bits);
    return bits[0];
}

// Unpacks byte-sized lane numbers, one per lane, into a vector of lane
// indices.
HWY_INLINE VI unpackLaneBytes(std::uint64_t packed)
{
    const DI di;
    const DU du;
    const auto laneShifts = hn::ShiftLeft<3>(hn::Iota(du, 0));
    return hn::BitCast(di, hn::And(hn::Shr(hn::Set(du, packed), laneShifts), hn::Set(du, 0xFF)));
}

// Lanes past the selected ones receive lane 0; they are never read.
HWY_INLINE V packFront(D d, V v, M mask)
{
    const VI lanes = unpackLaneBytes(PACKED_LANES[maskBits(d, mask)]);
    return hn::TableLookupLanes(v, hn::IndicesFromVec(d, lanes));
}

HWY_INLINE VI packFront(D d, VI v, M mask)
{
    const DI di;
    const VI lanes = unpackLaneBytes(PACKED_LANES[maskBits(d, mask)]);
    return hn::TableLookupLanes(v, hn::IndicesFromVec(di, lanes));
}

HWY_INLINE V spreadInto(D d, V into, M mask, V front)
{
    const VI ranks = unpackLaneBytes(PACKED_RANKS[maskBits(d, mask)]);
    return hn::IfThenElse(mask, hn::TableLookupLanes(front, hn::IndicesFromVec(d, ranks)), into);
}

HWY_INLINE VI spreadInto(D d, VI into, M mask, VI front)
{
    const DI di;
    const VI ranks = unpackLaneBytes(PACKED_RANKS[maskBits(d, mask)]);
    return hn::IfThenElse(hn::RebindMask(di, mask), hn::TableLookupLanes(front, hn::IndicesFromVec(di, ranks)), into);
}

#endif

} // namespace HWY_NAMESPACE
} // namespace escape_kernel
HWY_AFTER_NAMESPACE();

#endif // VELLACOR_FRACTAL_KERNEL_LANE_MOVES_INL_H_
