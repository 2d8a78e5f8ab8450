// Grid memory in the browser: from the heap, like every other allocation.
// The WebAssembly memory has no pages to map, populate or hand back; the
// heap grows in one piece, and a grid it cannot hold is refused here.
#include "platform/grid_pages.h"

#include <new>

std::size_t pagedBytes(std::size_t bytes)
{
    return bytes;
}

void* takeGridPages(std::size_t bytes)
{
    return ::operator new(bytes == 0 ? 1 : bytes, std::nothrow);
}

void releaseGridPages(void* memory, std::size_t)
{
    ::operator delete(memory);
}
