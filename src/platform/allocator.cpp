// The allocator's settings, through glibc's mallopt.
#include "platform/allocator.h"

#include <malloc.h>

void settleAllocator()
{
    mallopt(M_ARENA_MAX, 1);
}
