// The first touch of fresh grid memory: the grids of a size taken from the
// heap (as new[] gives them, in 4 KiB pages faulted one by one on the first
// write) against grid memory (huge pages where the kernel offers them,
// populated in one call), each written once in every 4 KiB and given back.
// The grid memory's line adds its speed-up over the heap's, measured just
// before it.
#include "bench_ratio.h"

#include "memory_guard/grid_cost.h"
#include "platform/grid_pages.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <string>

namespace {

constexpr std::size_t PAGE_BYTES = 4096;

void touchEveryPage(unsigned char* memory, std::size_t bytes)
{
    for (std::size_t k = 0; k < bytes; k += PAGE_BYTES) {
        memory[k] = 1;
    }
    benchmark::DoNotOptimize(memory);
    benchmark::ClobberMemory();
}

void runFirstTouch(benchmark::State& bench, bool gridMemory)
{
    const int gridSize = static_cast<int>(bench.range(0));
    const auto bytes = static_cast<std::size_t>(gridBytes(gridSize));
    const double start = nowSeconds();
    for (auto _ : bench) {
        if (gridMemory) {
            auto* memory = static_cast<unsigned char*>(takeGridPages(bytes));
            touchEveryPage(memory, bytes);
            releaseGridPages(memory, bytes);
        } else {
            // Not zero-filled, as make_unique_for_overwrite gives it (which
            // the browser's standard library has not yet).
            const std::unique_ptr<unsigned char[]> memory(new unsigned char[bytes]);
            touchEveryPage(memory.get(), bytes);
        }
    }
    const double perIteration = (nowSeconds() - start) / static_cast<double>(bench.iterations());
    const std::string pair = "firstTouch/" + std::to_string(gridSize);
    if (gridMemory) {
        reportRatio(bench, pair, perIteration);
    } else {
        recordBaseline(pair, perIteration);
    }
}

void BM_FirstTouchHeap(benchmark::State& bench)
{
    runFirstTouch(bench, false);
}

void BM_FirstTouchGridMemory(benchmark::State& bench)
{
    runFirstTouch(bench, true);
}

} // namespace

// The grids of 8192 and of 16384 samples a side: 192 and 768 MiB.
BENCHMARK(BM_FirstTouchHeap)->ArgName("grid")->Arg(8192)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstTouchGridMemory)->ArgName("grid")->Arg(8192)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstTouchHeap)->ArgName("grid")->Arg(16384)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstTouchGridMemory)->ArgName("grid")->Arg(16384)->Unit(benchmark::kMillisecond);
