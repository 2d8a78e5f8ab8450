// The flat-cell mask on every instruction set it is compiled for, against
// its rule applied cell by cell: at sizes around every vector width, so that
// each way through a row (the first cell, whole vectors, the cells after
// them) meets flat runs that start and end at every offset.
#include "fractal/flat_cells.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The rule, cell by cell: flat where the four corners are equal; the last
// row and column have no cell.
std::vector<std::uint8_t> maskByRule(const std::vector<std::uint16_t>& heights, std::size_t n)
{
    std::vector<std::uint8_t> mask(n * n, 0);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        for (std::size_t j = 0; j + 1 < n; ++j) {
            const std::uint16_t corner = heights[i * n + j];
            mask[i * n + j] =
                static_cast<std::uint8_t>(corner == heights[i * n + j + 1] && corner == heights[(i + 1) * n + j] &&
                                          corner == heights[(i + 1) * n + j + 1]);
        }
    }
    return mask;
}

// Rows in pairs with stretches of equal heights from 1 to 40 long; the second
// row of a pair differs from the first here and there, so that flat runs
// break inside a stretch too.
std::vector<std::uint16_t> stretchyHeights(std::size_t n)
{
    std::vector<std::uint16_t> heights(n * n);
    std::uint32_t state = 12345;
    const auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    for (std::size_t i = 0; i < n; ++i) {
        std::uint16_t value = 0;
        std::size_t left = 0;
        for (std::size_t j = 0; j < n; ++j) {
            if (i % 2 == 0 && left == 0) {
                left = 1 + (next() >> 8) % 40;
                value = static_cast<std::uint16_t>(value + 1 + (next() >> 8) % 3);
            }
            const bool differs = i % 2 == 1 && (next() >> 8) % 50 == 0;
            heights[i * n + j] = i % 2 == 0 ? value : static_cast<std::uint16_t>(heights[(i - 1) * n + j] + differs);
            left -= i % 2 == 0 ? 1 : 0;
        }
    }
    return heights;
}

TEST(FlatCellsOnEveryTarget, MaskAndFiguresFollowTheRuleAtEverySize)
{
    const std::vector<std::int64_t> targets = hwy::SupportedAndGeneratedTargets();
    ASSERT_FALSE(targets.empty());
    for (std::int64_t target : targets) {
        hwy::SetSupportedTargetsForTest(target);
        SCOPED_TRACE(std::string("target ") + hwy::TargetName(target));
        for (std::size_t n : {1, 2, 3, 4, 5, 9, 16, 17, 18, 31, 32, 33, 34, 63, 64, 65, 66, 67, 100, 129, 130}) {
            SCOPED_TRACE("grid " + std::to_string(n));
            const std::vector<std::uint16_t> heights = stretchyHeights(n);
            std::vector<std::uint8_t> mask(n * n, 0xA5); // stale contents
            const FlatRuns found = findFlatCells(heights.data(), mask.data(), static_cast<int>(n));
            EXPECT_EQ(mask, maskByRule(heights, n));
            const FlatRuns counted = countFlatRuns(mask.data(), static_cast<int>(n));
            EXPECT_EQ(found.flatCells, counted.flatCells);
            EXPECT_EQ(found.runs, counted.runs);
        }
    }
    hwy::SetSupportedTargetsForTest(0);
}

} // namespace
