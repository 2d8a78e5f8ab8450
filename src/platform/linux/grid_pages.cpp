// Grid memory on Linux: from the heap, or from mmap with the kernel's
// advice. Large grids are aligned to huge pages, which a kernel set to use
// them always then gives them; they are not asked for: in a virtual machine
// that hands freed memory back to its host, a fresh huge page is one the
// host must back anew, and that costs more than the faults it saves.
#include "platform/grid_pages.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>

// The size of a huge page on x86-64 and arm64 with 4 KiB base pages.
static constexpr std::size_t HUGE_PAGE_BYTES = std::size_t{2} << 20;

// Linux 5.14 and later; older headers may lack the name.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

std::size_t pagedBytes(std::size_t bytes)
{
    if (bytes < HUGE_PAGE_BYTES) {
        return bytes;
    }
    return (bytes + HUGE_PAGE_BYTES - 1) / HUGE_PAGE_BYTES * HUGE_PAGE_BYTES;
}

namespace {

// Maps `bytes` (whole huge pages) at a huge page's boundary: one huge page
// more is mapped, and the slack before and after the aligned range is
// unmapped again.
void* mapAligned(std::size_t bytes)
{
    void* mapped = mmap(nullptr, bytes + HUGE_PAGE_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + HUGE_PAGE_BYTES - 1) / HUGE_PAGE_BYTES * HUGE_PAGE_BYTES;
    if (aligned > start) {
        munmap(mapped, aligned - start);
    }
    // The aligned address as an offset into the mapping, not made from an
    // integer: the pointer stays derived from the one mmap returned.
    std::byte* const alignedPages = static_cast<std::byte*>(mapped) + (aligned - start);
    const std::uintptr_t slackAfter = start + HUGE_PAGE_BYTES - aligned;
    if (slackAfter > 0) {
        munmap(alignedPages + bytes, slackAfter);
    }
    return alignedPages;
}

} // namespace

void* takeGridPages(std::size_t bytes)
{
    if (bytes < HUGE_PAGE_BYTES) {
        return ::operator new(bytes == 0 ? 1 : bytes, std::nothrow);
    }
    const std::size_t paged = pagedBytes(bytes);
    void* memory = mapAligned(paged);
    if (memory != nullptr) {
        // Advice only: an older kernel refuses it, and the memory serves all
        // the same, faulted in page by page as it is first written.
        madvise(memory, paged, MADV_POPULATE_WRITE);
    }
    return memory;
}

void releaseGridPages(void* memory, std::size_t bytes)
{
    if (memory == nullptr) {
        return;
    }
    if (bytes < HUGE_PAGE_BYTES) {
        ::operator delete(memory);
    } else {
        munmap(memory, pagedBytes(bytes));
    }
}
