// Flat-cell mask, rebuilt from the heights after every computation of them.
#include "fractal/flat_cells.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// The flat cells and runs of one row of flags; 32-bit sums, so that the
// compiler adds whole vectors of flags at once.
FlatRuns countRow(const std::uint8_t* flags, std::size_t n)
{
    unsigned flatCells = flags[0];
    unsigned runs = flags[0];
    for (std::size_t j = 1; j < n; ++j) {
        flatCells += flags[j];
        runs += static_cast<unsigned>(flags[j] & (flags[j - 1] ^ 1u));
    }
    return {flatCells, runs};
}

} // namespace

FlatRuns findFlatCells(const std::uint16_t* heights, std::uint8_t* flatCells, int gridSize)
{
    const std::size_t n = gridSize > 0 ? static_cast<std::size_t>(gridSize) : 0;
    FlatRuns counted;
    if (n == 0) {
        return counted;
    }
    // Every entry is written exactly once, so the mask needs no clearing
    // beforehand: the cells are flagged row by row, and the last column and
    // the last row, which have no cell, are written as 0.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const std::uint16_t* row = heights + i * n;
        const std::uint16_t* next = row + n;
        std::uint8_t* flags = flatCells + i * n;
        // Without branches, so that the compiler compares whole vectors of
        // cells at once; the flag is 1 exactly when all three pairs are equal.
        for (std::size_t j = 0; j + 1 < n; ++j) {
            // NOLINTNEXTLINE(readability-implicit-bool-conversion): branch-free on purpose (above)
            const bool flat = (row[j] == row[j + 1]) & (row[j] == next[j + 1]) & (next[j] == next[j + 1]);
            flags[j] = static_cast<std::uint8_t>(flat);
        }
        flags[n - 1] = 0;
        // Counted while the row is still in the cache.
        const FlatRuns rowRuns = countRow(flags, n);
        counted.flatCells += rowRuns.flatCells;
        counted.runs += rowRuns.runs;
    }
    std::fill(flatCells + (n - 1) * n, flatCells + n * n, std::uint8_t{0});
    return counted;
}

FlatRuns countFlatRuns(const std::uint8_t* flatCells, int gridSize)
{
    // A run starts at every flag whose left neighbour is clear; the last
    // column's clear flag ends every row's runs, so none crosses a row.
    const std::size_t n = gridSize > 0 ? static_cast<std::size_t>(gridSize) : 0;
    FlatRuns counted;
    for (std::size_t start = 0; start + n <= n * n && n > 0; start += n) {
        const FlatRuns row = countRow(flatCells + start, n);
        counted.flatCells += row.flatCells;
        counted.runs += row.runs;
    }
    return counted;
}
