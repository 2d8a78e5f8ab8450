// Flat-cell mask, rebuilt from the heights after every computation of them.
// It runs after every grid, so it is compiled for every instruction set
// Highway targets (this file includes itself through foreach_target.h) and
// flags whole vectors of cells at once in the best one the processor runs.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "fractal/flat_cells.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "fractal/flat_cells.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Compiled once, not per target: foreach_target.h includes this file again
// for every target.
#ifndef VELLACOR_FRACTAL_FLAT_CELLS_COUNT_ROW
#define VELLACOR_FRACTAL_FLAT_CELLS_COUNT_ROW

namespace flat_cells {

// The flat cells and runs of one row of flags; 32-bit sums, so that the
// compiler adds whole vectors of flags at once.
static FlatRuns countRow(const std::uint8_t* flags, std::size_t n)
{
    unsigned flatCells = flags[0];
    unsigned runs = flags[0];
    for (std::size_t j = 1; j < n; ++j) {
        flatCells += flags[j];
        runs += static_cast<unsigned>(flags[j] & (flags[j - 1] ^ 1u));
    }
    return {flatCells, runs};
}

} // namespace flat_cells
#endif

HWY_BEFORE_NAMESPACE();
namespace flat_cells {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Heights are compared as 16-bit signed integers: equality is the same,
// and the flags narrow from them to bytes.
using D16 = hn::ScalableTag<std::int16_t>;
using M16 = hn::Mask<D16>;

HWY_INLINE hn::Vec<D16> loadHeights(D16 d, const std::uint16_t* at)
{
    return hn::LoadU(d, reinterpret_cast<const std::int16_t*>(at));
}

// Cells j to j + lanes - 1 of a row, flat where all four corners are equal.
HWY_INLINE M16 flatCellsAt(D16 d, const std::uint16_t* row, const std::uint16_t* next, std::size_t j)
{
    const auto corner = loadHeights(d, row + j);
    const auto right = loadHeights(d, row + j + 1);
    const auto below = loadHeights(d, next + j);
    const auto belowRight = loadHeights(d, next + j + 1);
    return hn::And(hn::And(hn::Eq(corner, right), hn::Eq(corner, belowRight)), hn::Eq(below, belowRight));
}

// One cell's flag, for the cells on either side of the whole vectors.
HWY_INLINE std::uint8_t flatFlag(const std::uint16_t* row, const std::uint16_t* next, std::size_t j)
{
    // NOLINTNEXTLINE(readability-implicit-bool-conversion): a flag of 0 or 1 from three comparisons
    return static_cast<std::uint8_t>((row[j] == row[j + 1]) & (row[j] == next[j + 1]) & (next[j] == next[j + 1]));
}

// Flags cells j of a row one at a time up to `end`, counting flat cells and
// the runs they start (a run starts where the flag to the left is clear).
HWY_INLINE void flagCellsOneByOne(const std::uint16_t* row, const std::uint16_t* next, std::uint8_t* flags,
                                  std::size_t j, std::size_t end, FlatRuns& counted)
{
    for (; j < end; ++j) {
        flags[j] = flatFlag(row, next, j);
        counted.flatCells += flags[j];
        counted.runs += static_cast<unsigned>(flags[j] & (j == 0 ? 1u : flags[j - 1] ^ 1u));
    }
}

// Flags the vector of cells from j (from 1 on) and counts those of `counts`.
HWY_INLINE void flagVectorOfCells(D16 d, hn::Rebind<std::uint8_t, D16> d8, const std::uint16_t* row,
                                  const std::uint16_t* next, std::uint8_t* flags, std::size_t j, M16 counts,
                                  FlatRuns& counted)
{
    const M16 flat = flatCellsAt(d, row, next, j);
    const M16 flatBefore = flatCellsAt(d, row, next, j - 1);
    hn::StoreU(hn::DemoteTo(d8, hn::IfThenElseZero(flat, hn::Set(d, 1))), d8, flags + j);
    counted.flatCells += hn::CountTrue(d, hn::And(flat, counts));
    counted.runs += hn::CountTrue(d, hn::And(hn::AndNot(flatBefore, flat), counts));
}

#if HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128 || HWY_TARGET == HWY_SSSE3

// Where vectors are one lane, emulated, or count their mask lanes without a
// population count instruction, the cells go one by one, branch-free, and
// the compiler forms its own vectors of them.
HWY_INLINE FlatRuns flagRow(const std::uint16_t* row, const std::uint16_t* next, std::uint8_t* flags, std::size_t n)
{
    for (std::size_t j = 0; j + 1 < n; ++j) {
        flags[j] = flatFlag(row, next, j);
    }
    flags[n - 1] = 0;
    // Counted while the row is still in the cache.
    return countRow(flags, n);
}

#else

// Flags the n - 1 cells of a row and clears the last column's entry; the
// whole vectors take the cells from 1 on while their right neighbours lie
// in the row.
HWY_INLINE FlatRuns flagRow(const std::uint16_t* row, const std::uint16_t* next, std::uint8_t* flags, std::size_t n)
{
    const D16 d;
    const hn::Rebind<std::uint8_t, D16> d8;
    const std::size_t lanes = hn::Lanes(d);
    FlatRuns counted;
    flagCellsOneByOne(row, next, flags, 0, std::min<std::size_t>(1, n - 1), counted);
    std::size_t j = 1;
    for (; j + lanes < n; j += lanes) {
        flagVectorOfCells(d, d8, row, next, flags, j, hn::FirstN(d, lanes), counted);
    }
    if (j > 1 && j < n - 1) {
        // The cells left are the last ones of a vector that ends with the
        // row's last cell; its cells before j are flagged again alike, and
        // not counted again.
        const std::size_t start = n - 1 - lanes;
        flagVectorOfCells(d, d8, row, next, flags, start, hn::Not(hn::FirstN(d, j - start)), counted);
        j = n - 1;
    }
    flagCellsOneByOne(row, next, flags, std::max<std::size_t>(j, 1), n - 1, counted);
    flags[n - 1] = 0;
    return counted;
}

#endif

FlatRuns FlagRows(const std::uint16_t* heights, std::uint8_t* flatCells, std::size_t n, std::size_t firstRow,
                  std::size_t endRow)
{
    // Every entry is written exactly once, so the mask needs no clearing
    // beforehand: the cells are flagged row by row, and the last row, which
    // has no cell, is written as 0.
    FlatRuns counted;
    for (std::size_t i = firstRow; i < endRow && i + 1 < n; ++i) {
        const FlatRuns rowRuns = flagRow(heights + i * n, heights + (i + 1) * n, flatCells + i * n, n);
        counted.flatCells += rowRuns.flatCells;
        counted.runs += rowRuns.runs;
    }
    if (endRow == n) {
        std::fill(flatCells + (n - 1) * n, flatCells + n * n, std::uint8_t{0});
    }
    return counted;
}

} // namespace HWY_NAMESPACE
} // namespace flat_cells
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

// Inside the namespace, with the per-target function unqualified: a build
// that compiles a single target turns HWY_DYNAMIC_DISPATCH(F) into that
// target's namespace followed by F.
namespace flat_cells {

HWY_EXPORT(FlagRows);

static FlatRuns dispatchFlagRows(const std::uint16_t* heights, std::uint8_t* flatCells, std::size_t n,
                                 std::size_t firstRow, std::size_t endRow)
{
    return HWY_DYNAMIC_DISPATCH(FlagRows)(heights, flatCells, n, firstRow, endRow);
}

} // namespace flat_cells

FlatRuns findFlatCellsOfRows(const std::uint16_t* heights, std::uint8_t* flatCells, int gridSize, int firstRow,
                             int endRow)
{
    if (gridSize <= 0 || firstRow < 0 || endRow > gridSize || firstRow >= endRow) {
        return {};
    }
    return flat_cells::dispatchFlagRows(heights, flatCells, static_cast<std::size_t>(gridSize),
                                        static_cast<std::size_t>(firstRow), static_cast<std::size_t>(endRow));
}

FlatRuns findFlatCells(const std::uint16_t* heights, std::uint8_t* flatCells, int gridSize)
{
    return findFlatCellsOfRows(heights, flatCells, gridSize, 0, gridSize);
}

FlatRuns countFlatRuns(const std::uint8_t* flatCells, int gridSize)
{
    // A run starts at every flag whose left neighbour is clear; the last
    // column's clear flag ends every row's runs, so none crosses a row.
    const std::size_t n = gridSize > 0 ? static_cast<std::size_t>(gridSize) : 0;
    FlatRuns counted;
    for (std::size_t start = 0; start + n <= n * n && n > 0; start += n) {
        const FlatRuns row = flat_cells::countRow(flatCells + start, n);
        counted.flatCells += row.flatCells;
        counted.runs += row.runs;
    }
    return counted;
}

#endif // HWY_ONCE
