// What the operating system says about the memory the process can still get
// and about the threads a driver may start: the figures the memory guard
// weighs a grid change against. Each platform reads them its own way
// (platform/<name>/); what is said here holds on every platform.
#pragma once

#include <cstdint>
#include <optional>

// What the process can still get, as far as it can be known. An absent
// figure is not known, or not limited.
struct MemoryFigures {
    std::optional<std::uint64_t> systemAvailable;       // memory the system can still give, bytes
    std::optional<std::uint64_t> cgroupRemaining;       // tightest limit of a group the process runs in, less its usage
    std::optional<std::uint64_t> addressSpaceRemaining; // address-space limit less what the process has mapped
};

// What the threads the GL driver starts take of the address space: it starts
// a rendering thread for each processor online, and each gets a stack of the
// size a thread gets when its creator chooses none.
struct ThreadFigures {
    unsigned processors = 1;
    std::uint64_t defaultStackBytes = 0;
};

// The smaller of two figures where both are known, the known one where only
// one is, and none where neither is.
std::optional<std::uint64_t> smallerKnown(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b);

// The memory the process can still fill: the smaller of what the system can
// give and what its group has left; absent when neither is known.
std::optional<std::uint64_t> availableMemory(const MemoryFigures& figures);

// The figures as they are now. Figures that cannot be read are absent.
MemoryFigures readMemoryFigures();

// The processors online and the default stack size of a new thread.
ThreadFigures readThreadFigures();
