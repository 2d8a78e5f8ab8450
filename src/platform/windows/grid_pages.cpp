// Grid memory on Windows: from the heap, or from VirtualAlloc. Windows
// commits memory when it is allocated, not when it is first written, so a
// grid the system cannot back is refused here, at once, and never later.
#include "platform/grid_pages.h"

#include <windows.h>

#include <new>

// From this size on a grid is taken straight from the system, as on Linux:
// below it the heap wastes less than VirtualAlloc's 64 KiB granularity.
static constexpr std::size_t LARGE_GRID_BYTES = std::size_t{2} << 20;
// What VirtualAlloc commits in: the page of x86-64 Windows.
static constexpr std::size_t PAGE_BYTES = std::size_t{4} << 10;

std::size_t pagedBytes(std::size_t bytes)
{
    if (bytes < LARGE_GRID_BYTES) {
        return bytes;
    }
    return (bytes + PAGE_BYTES - 1) / PAGE_BYTES * PAGE_BYTES;
}

void* takeGridPages(std::size_t bytes)
{
    if (bytes < LARGE_GRID_BYTES) {
        return ::operator new(bytes == 0 ? 1 : bytes, std::nothrow);
    }
    return VirtualAlloc(nullptr, pagedBytes(bytes), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void releaseGridPages(void* memory, std::size_t bytes)
{
    if (memory == nullptr) {
        return;
    }
    if (bytes < LARGE_GRID_BYTES) {
        ::operator delete(memory);
    } else {
        VirtualFree(memory, 0, MEM_RELEASE);
    }
}
