// Memory for the grids. Small grids come from the heap. Large ones come
// straight from the kernel, populated in one call: the first write to a
// fresh page is otherwise a page fault each, and for a large grid those
// faults cost more than computing it. They are aligned to huge pages, which
// a kernel set to use them always then gives them; they are not asked for:
// in a virtual machine that hands freed memory back to its host, a fresh
// huge page is one the host must back anew, and that costs more than the
// faults it saves (docs/performance.md).
#pragma once

#include <cstddef>

// The size of a huge page on x86-64 and arm64 with 4 KiB base pages.
inline constexpr std::size_t HUGE_PAGE_BYTES = std::size_t{2} << 20;

// What an allocation of `bytes` takes: exactly that below a huge page,
// whole huge pages from one huge page on.
std::size_t pagedBytes(std::size_t bytes);

// `bytes` of writable memory, not zero-filled, or nullptr where it cannot be
// had. Where the kernel cannot populate memory in one call (before Linux
// 5.14), the memory is the same, only slower to touch for the first time.
void* takeGridMemory(std::size_t bytes);

// Gives back memory that takeGridMemory gave for `bytes`.
void releaseGridMemory(void* memory, std::size_t bytes);
