// Start-up's checks of the address space.
#include "app/window_memory.h"

#include "memory_guard/grid_cost.h"
#include "memory_guard/weighing.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

constexpr std::uint64_t MIB = 1u << 20;

// The window's mappings besides its threads' stacks.
constexpr std::uint64_t WINDOW_OWN_ADDRESS_SPACE = 40 * MIB;
// The driver's threads that are not one per processor (its shader compiler's
// queues, its disk cache's writer), one spare; and each stack's guard and
// rounding.
constexpr std::uint64_t DRIVER_OWN_THREADS = 4;
constexpr std::uint64_t STACK_GUARD = 64u << 10;

// Whether `need` fits the address space left, where a limit is set.
bool addressSpaceHolds(std::uint64_t need, const char* what)
{
    // Only the address space can be short this early: the driver maps much
    // for the window, and a frame's memory is small.
    try {
        const MemoryFigures figures = readMemoryFigures();
        if (!figures.addressSpaceRemaining || *figures.addressSpaceRemaining >= need) {
            return true;
        }
        // NOLINTNEXTLINE(cert-err33-c): the start is refused whether the line was written or not
        std::fputs(startRefusalLine(what, need, *figures.addressSpaceRemaining).c_str(), stderr);
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace

std::uint64_t windowAddressSpace(const ThreadFigures& threads)
{
    const std::uint64_t driverThreads = std::max(threads.processors, 1u) + DRIVER_OWN_THREADS;
    return WINDOW_OWN_ADDRESS_SPACE + driverThreads * (threads.defaultStackBytes + STACK_GUARD);
}

bool windowFits(const ViewerState& state)
{
    const std::uint64_t window = windowAddressSpace(readThreadFigures());
    return addressSpaceHolds(window + FIRST_FRAME_ADDRESS_SPACE + heldTerrainBytes(state), "the window");
}

bool firstFrameFits(const ViewerState& state)
{
    return addressSpaceHolds(FIRST_FRAME_ADDRESS_SPACE + heldTerrainBytes(state), "the first frame");
}

std::string startRefusalLine(const char* what, std::uint64_t needed, std::uint64_t available)
{
    return "vellacor: not enough address space for " + std::string(what) + ": it needs " +
           std::to_string(mibRoundedUp(needed)) + " MiB, " + std::to_string(mibRoundedDown(available)) +
           " MiB available\n";
}
