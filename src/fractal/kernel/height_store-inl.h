// The store of heights: escape counts become heights in the grid through the
// height rule, heightOfCount (height_rule.h) one at a time and its vector form
// here a whole vector at a time. The first pass in blocks stores its rows
// straight into the grid; the refill's lanes finish in any order, so their
// counts go to a log with their grid indices and are stored in batches.
//
// The log holds plain arrays, no vectors: the lane moves write it a whole
// vector at a time, so it keeps room past its end.
// Included once per target, like every -inl.h of the kernel.

#if defined(VELLACOR_FRACTAL_KERNEL_HEIGHT_STORE_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef VELLACOR_FRACTAL_KERNEL_HEIGHT_STORE_INL_H_
#undef VELLACOR_FRACTAL_KERNEL_HEIGHT_STORE_INL_H_
#else
#define VELLACOR_FRACTAL_KERNEL_HEIGHT_STORE_INL_H_
#endif

#include "fractal/height_rule.h"
#include "fractal/kernel/lane_moves-inl.h"
#include "fractal/kernel/sample_queue-inl.h"
#include "fractal/kernel/tunables.h"
#include "fractal/kernel/vector_types-inl.h"

#include <hwy/highway.h>

#include <array>
#include <cstddef>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace escape_kernel {
namespace HWY_NAMESPACE {

// Stores the heights of one vector of escape counts at `heights`, the counts
// given from the cap, cap - count: the vector form of heightOfCount, which
// is cap - count, or the count itself while the heights are inverted.
HWY_INLINE void storeHeightVector(const KernelRun& run, std::uint16_t* heights, const VI& fromCap, const VI& cap)
{
    const DU du;
    const hn::Rebind<std::uint16_t, DU> d16;
    VI height = fromCap;
    if (run.rectangle.heightInverted) {
        height = hn::Sub(cap, fromCap);
    }
    hn::StoreU(hn::TruncateTo(d16, hn::BitCast(du, height)), d16, heights);
}

// Stores the heights of `size` escape counts at consecutive entries.
inline void storeHeights(const KernelRun& run, std::uint16_t* heights, const std::int64_t* counts, std::size_t size)
{
    for (std::size_t k = 0; k < size; ++k) {
        heights[k] =
            heightOfCount(static_cast<int>(counts[k]), run.rectangle.maxIterations, run.rectangle.heightInverted);
    }
}

// Finished samples of the refill: their escape counts and their indices in
// the grid.
// Fixed arrays, like the queue's.
struct ResultLog {
    std::array<std::int64_t, LOG_CAPACITY + MAX_LANES_THIS_TARGET> count{};
    std::array<std::int64_t, LOG_CAPACITY + MAX_LANES_THIS_TARGET> index{};
    std::size_t size = 0;
};

// Logs the given escape counts and grid indices of the lanes of `finished`.
HWY_INLINE void logLanes(D d, ResultLog& log, VI count, VI index, M finished)
{
    const DI di;
    // Whole vectors are stored; the entries past the finished lanes are
    // overwritten by the next store or never read.
    hn::StoreU(packFront(d, count, finished), di, log.count.data() + log.size);
    hn::StoreU(packFront(d, index, finished), di, log.index.data() + log.size);
    log.size += hn::CountTrue(d, finished);
}

// Stores the heights of the logged samples and empties the log.
inline void storeLogged(ResultLog& log, const KernelRun& run)
{
    const SampleRectangle& rectangle = run.rectangle;
    for (std::size_t t = 0; t < log.size; ++t) {
        rectangle.heights[log.index[t]] =
            heightOfCount(static_cast<int>(log.count[t]), rectangle.maxIterations, rectangle.heightInverted);
    }
    log.size = 0;
}

} // namespace HWY_NAMESPACE
} // namespace escape_kernel
HWY_AFTER_NAMESPACE();

#endif // VELLACOR_FRACTAL_KERNEL_HEIGHT_STORE_INL_H_
