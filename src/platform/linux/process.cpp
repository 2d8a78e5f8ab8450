// The process's settings on Linux: glibc's allocator, through mallopt.
#include "platform/process.h"

#include <malloc.h>

void settleProcess()
{
    mallopt(M_ARENA_MAX, 1);
}
