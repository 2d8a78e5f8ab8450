// The storage of the two grids of the viewer state, the heights and the
// flat-cell mask: a count and the entries behind it, nothing else.
#pragma once

#include "platform/grid_pages.h"

#include <cstddef>
#include <memory>
#include <span>

// Gives a grid's memory back to where takeGridStorage took it from.
template <typename Entry>
struct GridRelease {
    std::size_t count = 0;
    void operator()(Entry* values) const { releaseGridPages(values, count * sizeof(Entry)); }
};

// The fractal code writes every entry of a grid before anything reads it,
// so new storage is taken without being zero-filled first.
template <typename Entry>
struct GridStorage {
    std::unique_ptr<Entry[], GridRelease<Entry>> values;
    std::size_t count = 0;
};

// Storage of `count` entries (platform/grid_pages.h), or none, with a count
// of 0, where it cannot be had.
template <typename Entry>
GridStorage<Entry> takeGridStorage(std::size_t count)
{
    auto* values = static_cast<Entry*>(takeGridPages(count * sizeof(Entry)));
    if (values == nullptr) {
        return {};
    }
    return {std::unique_ptr<Entry[], GridRelease<Entry>>(values, GridRelease<Entry>{count}), count};
}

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
