// The storage of the two grids of the viewer state, the heights and the
// flat-cell mask: a count and the entries behind it, nothing else.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

// The fractal code writes every entry of a grid before anything reads it,
// so new storage is taken without being zero-filled first.
template <typename Entry>
struct GridStorage {
    std::unique_ptr<Entry[]> values;
    std::size_t count = 0;
};

template <typename Entry>
std::span<Entry> gridValues(GridStorage<Entry>& grid)
{
    return {grid.values.get(), grid.count};
}

template <typename Entry>
std::span<const Entry> gridValues(const GridStorage<Entry>& grid)
{
    return {grid.values.get(), grid.count};
}

// Number of entries of each grid for a side of `gridSize` samples, in a type
// wide enough for the largest grid.
inline std::size_t gridEntryCount(int gridSize)
{
    return static_cast<std::size_t>(gridSize) * static_cast<std::size_t>(gridSize);
}
