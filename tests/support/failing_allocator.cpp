// The replacement operator new and delete: malloc and free, with the count
// and the one failure of an armed allocator.
#include "failing_allocator.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

bool armed = false;
std::size_t counted = 0;
std::size_t failingAt = 0;

// An over-aligned block: malloc'd with room to align it, the start of the
// malloc'd block kept just before the aligned one for freeAligned. Not
// aligned_alloc: Windows' C runtime has none.
void* mallocAligned(std::size_t bytes, std::size_t alignment)
{
    void* block = std::malloc(bytes + alignment + sizeof(void*));
    if (block == nullptr) {
        return nullptr;
    }
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(block) + sizeof(void*);
    void** aligned = reinterpret_cast<void**>((first + alignment - 1) / alignment * alignment);
    aligned[-1] = block;
    return aligned;
}

void freeAligned(void* memory)
{
    if (memory != nullptr) {
        std::free(static_cast<void**>(memory)[-1]);
    }
}

void* allocate(std::size_t size, std::size_t alignment)
{
    if (armed && ++counted == failingAt) {
        throw std::bad_alloc();
    }
    const std::size_t bytes = size == 0 ? 1 : size;
    void* memory = alignment <= alignof(std::max_align_t) ? std::malloc(bytes) : mallocAligned(bytes, alignment);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

} // namespace

void armAllocations(std::size_t failing)
{
    counted = 0;
    failingAt = failing;
    armed = true;
}

std::size_t disarmAllocations()
{
    armed = false;
    return counted;
}

// clang-format off
void* operator new(std::size_t size) { return allocate(size, alignof(std::max_align_t)); }
void* operator new[](std::size_t size) { return allocate(size, alignof(std::max_align_t)); }
// clang-format on
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size, alignof(std::max_align_t));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
// clang-format off
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { freeAligned(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { freeAligned(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { freeAligned(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { freeAligned(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
// clang-format on
