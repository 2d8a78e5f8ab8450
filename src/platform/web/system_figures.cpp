// Memory and thread figures in the browser. All the program can still get
// is in its WebAssembly memory: what lies between the allocator's break and
// the most the memory may grow to, and what the allocator holds free below
// the break. There is no group with a limit and no address-space limit
// besides the memory's own maximum.
#include "platform/memory_figures.h"

#include <emscripten/heap.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdint>

MemoryFigures readMemoryFigures()
{
    // The break, not the memory's size: the memory grows ahead of the
    // break, and what lies between them is the allocator's to take.
    const auto brk = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(sbrk(0)));
    const std::uint64_t beyondBreak = emscripten_get_heap_max() - brk;
    const std::uint64_t heldFree = static_cast<std::uint64_t>(mallinfo().fordblks);
    return {beyondBreak + heldFree, std::nullopt, std::nullopt};
}

// One thread, the program's own: the browser's GL starts none in it.
ThreadFigures readThreadFigures()
{
    return ThreadFigures{1, 0};
}
