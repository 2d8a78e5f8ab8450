// The queue of pending samples: those the first pass in blocks leaves in the
// square, waiting for a lane of the per-lane refill. Blocks push their
// survivors at the tail, with the iterate their last step left, so that the
// refill goes on from it; the refill takes samples from the head. A kernel
// run holds the queue beside its rectangle and its block cursor.
//
// The queue holds plain arrays, no vectors: the lane moves write and read it
// a whole vector at a time, so it keeps room past its end.
// Included once per target, like every -inl.h of the kernel.

#if defined(VELLACOR_FRACTAL_KERNEL_SAMPLE_QUEUE_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef VELLACOR_FRACTAL_KERNEL_SAMPLE_QUEUE_INL_H_
#undef VELLACOR_FRACTAL_KERNEL_SAMPLE_QUEUE_INL_H_
#else
#define VELLACOR_FRACTAL_KERNEL_SAMPLE_QUEUE_INL_H_
#endif

#include "fractal/kernel/lane_moves-inl.h"
#include "fractal/kernel/sample_rectangle.h"
#include "fractal/kernel/tunables.h"
#include "fractal/kernel/vector_types-inl.h"

#include <hwy/highway.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace escape_kernel {
namespace HWY_NAMESPACE {

// Idle entries kept after the pending ones, and zeros after the real parts
// of a row: enough for one vector loaded for each vector of the refill
// or of a block.
inline constexpr std::size_t QUEUE_PADDING =
    (REFILL_VECTORS > BLOCK_VECTORS ? REFILL_VECTORS : BLOCK_VECTORS) * MAX_LANES_THIS_TARGET;
static_assert(QUEUE_PADDING <= ROW_PADDING);

// Samples queued for the refill. Entries [head, tail) are pending;
// QUEUE_PADDING idle entries follow them, so the refill may always load a
// whole vector from head. Fixed arrays, on the computing function's stack:
// computing a grid takes nothing from the heap, so it cannot fail for
// memory once the grids are there.
struct SampleQueue {
    std::array<double, QUEUE_CAPACITY + QUEUE_PADDING> cx{}, cy{}, x{}, y{};
    std::array<std::int64_t, QUEUE_CAPACITY + QUEUE_PADDING> index{};
    std::size_t head = 0, tail = 0;
};

// Everything one call of the kernel works through.
struct KernelRun {
    SampleRectangle rectangle;
    BlockCursor cursor;
    SampleQueue queue;
};

// Moves the pending samples to the front of the queue.
inline void compactQueue(SampleQueue& q)
{
    const std::size_t pending = q.tail - q.head;
    std::copy(q.cx.begin() + q.head, q.cx.begin() + q.tail, q.cx.begin());
    std::copy(q.cy.begin() + q.head, q.cy.begin() + q.tail, q.cy.begin());
    std::copy(q.x.begin() + q.head, q.x.begin() + q.tail, q.x.begin());
    std::copy(q.y.begin() + q.head, q.y.begin() + q.tail, q.y.begin());
    std::copy(q.index.begin() + q.head, q.index.begin() + q.tail, q.index.begin());
    q.head = 0;
    q.tail = pending;
}

// Lays idle entries, the point 0 at the origin with index -1, after the
// pending ones.
inline void padQueue(SampleQueue& q)
{
    std::fill_n(q.cx.begin() + q.tail, QUEUE_PADDING, 0.0);
    std::fill_n(q.cy.begin() + q.tail, QUEUE_PADDING, 0.0);
    std::fill_n(q.x.begin() + q.tail, QUEUE_PADDING, 0.0);
    std::fill_n(q.y.begin() + q.tail, QUEUE_PADDING, 0.0);
    std::fill_n(q.index.begin() + q.tail, QUEUE_PADDING, std::int64_t{-1});
}

// Queues the lanes of `survivors` at the tail: their points, their iterates
// (x, y) and their indices in the grid, from `first` on in lane order.
HWY_INLINE void queueSurvivors(D d, SampleQueue& q, const V& cx, const V& cy, const V& x, const V& y,
                               std::int64_t first, const M& survivors)
{
    const DI di;
    // Iota(di, first) would be built lane by lane on the stack on some
    // targets; the lane numbers are a constant.
    const VI index = hn::Add(hn::Iota(di, 0), hn::Set(di, first));
    // Whole vectors are stored at the tail, which moves on only past the
    // survivors; the entries after them are overwritten or never read.
    hn::StoreU(packFront(d, cx, survivors), d, q.cx.data() + q.tail);
    hn::StoreU(cy, d, q.cy.data() + q.tail);
    hn::StoreU(packFront(d, x, survivors), d, q.x.data() + q.tail);
    hn::StoreU(packFront(d, y, survivors), d, q.y.data() + q.tail);
    hn::StoreU(packFront(d, index, survivors), di, q.index.data() + q.tail);
    q.tail += hn::CountTrue(d, survivors);
}

// Takes up to `wanted` samples from the head; returns how many were pending.
inline std::size_t takeFromHead(SampleQueue& q, std::size_t wanted)
{
    const std::size_t taken = std::min(wanted, q.tail - q.head);
    q.head += taken;
    return taken;
}

} // namespace HWY_NAMESPACE
} // namespace escape_kernel
HWY_AFTER_NAMESPACE();

#endif // VELLACOR_FRACTAL_KERNEL_SAMPLE_QUEUE_INL_H_
