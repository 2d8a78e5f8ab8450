// Preloaded into the viewer by an end-to-end test: the system refuses every
// anonymous mapping of 100 MiB or more, as a system that does not
// overcommit refuses one it cannot back, while every figure the viewer reads
// still shows the memory free. The C library's allocator maps through its
// own internal call, which this does not reach.
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace {

constexpr std::size_t REFUSED_FROM = std::size_t{100} << 20;

} // namespace

extern "C" void* mmap(void* address, std::size_t length, int protection, int flags, int fd, off_t offset) noexcept
{
    if ((flags & MAP_ANONYMOUS) != 0 && length >= REFUSED_FROM) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    return reinterpret_cast<void*>(syscall(SYS_mmap, address, length, protection, flags, fd, offset));
}

extern "C" void* mmap64(void* address, std::size_t length, int protection, int flags, int fd, off_t offset) noexcept
{
    return mmap(address, length, protection, flags, fd, offset);
}
