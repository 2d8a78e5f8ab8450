// Prints a digest of whole grids, heights and flat-cell mask as
// computeFractal leaves them, across grid sizes, caps (with and without the
// cycle check) and both height conventions. Two builds that print the same
// lines computed the same grids bit for bit: the browser's test step
// compares the page's build with the Linux one this way.
#include "computed_grid.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

namespace {

struct GridCase {
    int gridSize;
    int maxIterations;
    bool heightInverted;
};

constexpr GridCase CASES[] = {
    {128, 25, false},  {512, 1000, true},   {1024, 65525, false},
    {2048, 25, false}, {2048, 1000, false}, {4096, 250, true},
};

// 64-bit FNV-1a over the bytes of a grid: any changed entry changes it.
template <typename Entry>
std::uint64_t digestOf(std::span<const Entry> values)
{
    std::uint64_t digest = 14695981039346656037u;
    const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
    for (std::size_t i = 0; i < values.size_bytes(); ++i) {
        digest = (digest ^ bytes[i]) * 1099511628211u;
    }
    return digest;
}

} // namespace

int main()
{
    for (const GridCase& grid : CASES) {
        const ViewerState state = computedGrid(grid.gridSize, grid.maxIterations, grid.heightInverted);
        std::printf("grid %d, cap %d, %s: heights %016llx, flat cells %016llx\n", grid.gridSize, grid.maxIterations,
                    grid.heightInverted ? "inverted" : "upright",
                    static_cast<unsigned long long>(digestOf(gridValues(state.heights))),
                    static_cast<unsigned long long>(digestOf(gridValues(state.flatCells))));
    }
    return 0;
}
