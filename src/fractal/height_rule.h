// The height rule: how a sample's escape count becomes its height in the
// grid, in either convention of ViewerState::heightInverted. The plain loop
// and the vector kernel's scalar stores call it; the kernel's vector stores
// have its vector form (kernel/height_store-inl.h), which must agree with it.
#pragma once

#include <cstdint>

// The height of a sample whose escape count is `count` (0 .. maxIterations):
// the count itself in the inverted convention, else the cap less it.
inline std::uint16_t heightOfCount(int count, int maxIterations, bool heightInverted)
{
    return static_cast<std::uint16_t>(heightInverted ? count : maxIterations - count);
}
