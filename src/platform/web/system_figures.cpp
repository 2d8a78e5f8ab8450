// Memory and thread figures in the browser. All the program can still get
// is in its WebAssembly memory: what the memory may yet grow by, and what
// the allocator holds free inside it. There is no group with a limit and no
// address-space limit besides the memory's own maximum.
#include "platform/memory_figures.h"

#include <emscripten/heap.h>

#include <malloc.h>

MemoryFigures readMemoryFigures()
{
    const std::uint64_t growth = emscripten_get_heap_max() - emscripten_get_heap_size();
    const std::uint64_t heldFree = static_cast<std::uint64_t>(mallinfo().fordblks);
    return {growth + heldFree, std::nullopt, std::nullopt};
}

// One thread, the program's own: the browser's GL starts none in it.
ThreadFigures readThreadFigures()
{
    return ThreadFigures{1, 0};
}
