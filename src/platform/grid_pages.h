// Memory for the grids, from the operating system. Small grids come from
// the heap; large ones straight from the system, in whole pages, populated
// where the system can do that in one call: the first write to a fresh page
// is otherwise a page fault each, and for a large grid those faults cost
// more than computing it (docs/performance.md).
#pragma once

#include <cstddef>

// What an allocation of `bytes` takes of the system's memory: exactly that
// for a small one, whole pages of the size large grids are taken in beyond.
std::size_t pagedBytes(std::size_t bytes);

// `bytes` of writable memory, not zero-filled, or nullptr where it cannot be
// had. Where the system cannot populate memory in one call, the memory is
// the same, only slower to touch for the first time.
void* takeGridPages(std::size_t bytes);

// Gives back all of the memory that takeGridPages gave for `bytes`.
void releaseGridPages(void* memory, std::size_t bytes);
