// The grid memory of platform/grid_pages.h, defined in the test program
// itself so that the library's own is not linked: from the heap, counted,
// and refused from one of them on when a test asks.
#include "grid_pages_stand_in.h"

#include "platform/grid_pages.h"

#include <new>

namespace {

int refusedFrom = 0;
int taken = 0;
std::size_t held = 0;

} // namespace

void refuseGridPagesFrom(int first)
{
    refusedFrom = first;
    taken = 0;
}

std::size_t gridPagesHeld()
{
    return held;
}

std::size_t pagedBytes(std::size_t bytes)
{
    return bytes;
}

void* takeGridPages(std::size_t bytes)
{
    ++taken;
    if (refusedFrom != 0 && taken >= refusedFrom) {
        return nullptr;
    }
    void* memory = ::operator new(bytes == 0 ? 1 : bytes, std::nothrow);
    if (memory != nullptr) {
        held += bytes;
    }
    return memory;
}

void releaseGridPages(void* memory, std::size_t bytes)
{
    if (memory != nullptr) {
        held -= bytes;
        ::operator delete(memory);
    }
}
