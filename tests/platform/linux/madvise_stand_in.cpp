// madvise defined in the test program itself, which the linker prefers to
// the C library's, so that grid_pages.cpp calls it unchanged.
#include "madvise_stand_in.h"

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

bool refusing = false;
int refusals = 0;

} // namespace

void refusePopulating(bool refuse)
{
    refusing = refuse;
    refusals = 0;
}

int populateRefusals()
{
    return refusals;
}

extern "C" int madvise(void* address, std::size_t length, int advice) noexcept
{
    if (refusing && advice == MADV_POPULATE_WRITE) {
        ++refusals;
        errno = EINVAL;
        return -1;
    }
    return static_cast<int>(syscall(SYS_madvise, address, length, advice));
}
