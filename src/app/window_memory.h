// Start-up's checks of memory: whether the address space left holds the
// window and the first frame. The driver does not survive being refused
// memory for either, so under a tighter address-space limit the viewer
// stops before, saying why, as the toolkit does when it cannot make the
// window.
#pragma once

#include "platform/memory_figures.h"

#include <cstdint>
#include <string>

struct ViewerState;

// What the driver maps for the window and its rendering context: its own
// mappings, the most measured with Mesa's software renderer on Debian 12 and
// 13, and a stack for each of its threads, one per processor and a few of
// its own.
std::uint64_t windowAddressSpace(const ThreadFigures& threads);

// What the driver maps for the first frame: its shaders and the first
// terrain, beyond the terrain's own share.
inline constexpr std::uint64_t FIRST_FRAME_ADDRESS_SPACE = 16ull << 20;

// Whether the address space left holds the window and the first frame
// (before the window is made), or the first frame (once it is), with the
// first terrain. Says why not on standard error when it does not.
bool windowFits(const ViewerState& state);
bool firstFrameFits(const ViewerState& state);

// The line written when the address space left cannot hold `what`.
std::string startRefusalLine(const char* what, std::uint64_t needed, std::uint64_t available);
