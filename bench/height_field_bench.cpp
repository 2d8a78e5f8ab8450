// The grids computed with the vector kernel, as computeFractal fills them,
// against the same computation with the plain per-sample loop, at the default grid and at large grids and
// caps, and the kernel's ways of stepping against each other. Every line
// reports the plain loop's own step count per second, so their rates compare
// the same work; the line after a baseline adds its speed-up over it,
// measured just before it in the same run.
//
// At the highest cap the plain loop would take minutes a run: its line
// times the plain loop over every 64th row, takes its CPU time per step there
// and multiplies it by the exact number of steps the plain loop takes over
// the whole grid (counted from the heights), and reports that as its time.
#include "bench_ratio.h"
#include "step_limit.h"

#include "fractal/flat_cells.h"
#include "fractal/height_field.h"
#include "fractal/kernel/escape_kernel.h"
#include "fractal/kernel/escape_kernel_for_tests.h"
#include "fractal/kernel/shortcut.h"
#include "fractal/sample_window.h"
#include "memory_guard/compute_fractal.h"
#include "plain_loop.h"
#include "state/viewer_state.h"

#include <benchmark/benchmark.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

// A way of filling the state's grids, which it holds already; returns the
// kernel's target that ran, 0 for the plain loop.
using Fill = std::int64_t (*)(ViewerState& state);

void findStateFlatCells(ViewerState& state)
{
    findFlatCells(state.heights.values.get(), state.flatCells.values.get(), state.gridSize);
}

// The grids as they were filled before the kernel: the same steps around
// the plain loop.
std::int64_t fillPlain(ViewerState& state)
{
    computeHeightsPlain(state.heights.values.get(), state.gridSize, state.maxIterations, state.heightInverted);
    findStateFlatCells(state);
    return 0;
}

// Returned by a fill for "the best target the dispatch may choose", which
// the timing looks up once, after its loop.
constexpr std::int64_t BEST_TARGET = -1;

// The grids as computeFractal fills them.
std::int64_t fillFast(ViewerState& state)
{
    fillGrids(state.heights.values.get(), state.flatCells.values.get(), state.gridSize, state.maxIterations,
              state.heightInverted);
    return BEST_TARGET;
}

// The steppings compared, by the steps their blocks take and whether the
// refill detects cycles.
template <int kBlockSteps, bool kCycles>
std::int64_t fillStepping(ViewerState& state)
{
    const std::int64_t target =
        computeHeightsWithStepping(state.heights.values.get(), state.gridSize, state.maxIterations,
                                   state.heightInverted, EscapeStepping{kBlockSteps, kCycles});
    findStateFlatCells(state);
    return target;
}

// Steps the plain loop takes for one height: k + 1 for a sample that escapes
// after k counted steps, the cap for one that reaches it.
double plainSteps(std::uint16_t height, int maxIterations)
{
    const int k = maxIterations - height;
    return k < maxIterations ? k + 1 : k;
}

double plainSteps(const ViewerState& state)
{
    double steps = 0.0;
    for (std::uint16_t height : gridValues(state.heights)) {
        steps += plainSteps(height, state.maxIterations);
    }
    return steps;
}

std::string pairName(const ViewerState& state)
{
    return "computeFractal/" + std::to_string(state.gridSize) + "/" + std::to_string(state.maxIterations);
}

// The benchmark's grid and cap, its grids taken and computed once, as they
// are when the same grid is computed again.
ViewerState stateOfArguments(const benchmark::State& bench)
{
    ViewerState state;
    computeFractal(state, static_cast<int>(bench.range(0)), static_cast<int>(bench.range(1)));
    return state;
}

// Times `fill` on the benchmark's grid and cap; a baseline records its
// time under `pair` for the next line's ratio. The kernel's lines are
// labelled with the target that computed them.
double timeComputation(benchmark::State& bench, ViewerState& state, Fill fill, const std::string& pair, bool baseline)
{
    std::int64_t target = 0;
    const double start = nowSeconds();
    for (auto _ : bench) {
        target = fill(state);
        benchmark::DoNotOptimize(state.heights.values.get());
        benchmark::ClobberMemory();
    }
    const double perIteration = (nowSeconds() - start) / static_cast<double>(bench.iterations());
    if (baseline) {
        recordBaseline(pair, perIteration);
    } else {
        reportRatio(bench, pair, perIteration);
    }
    if (target == BEST_TARGET) {
        target = escapeKernelTargets().front();
    }
    if (target != 0) {
        bench.SetLabel(hwy::TargetName(target));
    }
    return perIteration;
}

void runComputeFractal(benchmark::State& bench, Fill fill, bool baseline)
{
    ViewerState state = stateOfArguments(bench);
    timeComputation(bench, state, fill, pairName(state), baseline);
    bench.counters["sample_iterations"] =
        benchmark::Counter(plainSteps(state), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ComputeFractalPlain(benchmark::State& bench)
{
    runComputeFractal(bench, fillPlain, true);
}

void BM_ComputeFractalFast(benchmark::State& bench)
{
    runComputeFractal(bench, fillFast, false);
}

// The kernel's steppings against each other: the refill is the baseline of
// the blocks at low caps and of the refill with cycle detection above.
std::string steppingPairName(const ViewerState& state)
{
    return "stepping/" + std::to_string(state.gridSize) + "/" + std::to_string(state.maxIterations);
}

void runStepping(benchmark::State& bench, Fill fill, bool baseline)
{
    ViewerState state = stateOfArguments(bench);
    timeComputation(bench, state, fill, steppingPairName(state), baseline);
    bench.counters["sample_iterations"] =
        benchmark::Counter(plainSteps(state), benchmark::Counter::kIsIterationInvariantRate);
}

template <int kBlockSteps, bool kCycles, bool kBaseline>
void BM_Stepping(benchmark::State& bench)
{
    runStepping(bench, fillStepping<kBlockSteps, kCycles>, kBaseline);
}

// Rows of the grid the estimate of the plain loop times: every 64th, away
// from the real axis and the edges.
constexpr int ESTIMATE_ROW_STRIDE = 64;
constexpr int ESTIMATE_FIRST_ROW = 17;

// The plain loop's time over the whole grid, from its time per step over
// every 64th row and the exact number of steps over all rows.
void BM_ComputeFractalPlainEstimated(benchmark::State& bench)
{
    ViewerState state = stateOfArguments(bench); // its heights count the plain loop's steps
    const double allSteps = plainSteps(state);
    const std::vector<double> columnCx = sampleCoordinates(WINDOW_LEFT, state.gridSize);
    const std::vector<double> rowCy = sampleCoordinates(WINDOW_BOTTOM, state.gridSize);
    double timedSteps = 0.0;
    double timedSeconds = 0.0;
    for (auto _ : bench) {
        const double start = nowSeconds();
        double steps = 0.0;
        for (std::size_t i = ESTIMATE_FIRST_ROW; i < rowCy.size(); i += ESTIMATE_ROW_STRIDE) {
            for (double cx : columnCx) {
                const int k = escapeCount(cx, rowCy[i], state.maxIterations);
                steps += plainSteps(static_cast<std::uint16_t>(state.maxIterations - k), state.maxIterations);
            }
        }
        const double seconds = nowSeconds() - start;
        timedSteps += steps;
        timedSeconds += seconds;
        bench.SetIterationTime(seconds / steps * allSteps);
    }
    const double secondsPerStep = timedSeconds / timedSteps;
    recordBaseline(pairName(state), secondsPerStep * allSteps);
    bench.SetLabel("every 64th row timed, x all steps");
    bench.counters["ns_per_step"] = 1e9 * secondsPerStep;
    bench.counters["all_steps"] = allSteps;
}

void gridsAndCaps(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"grid", "cap"})->Unit(benchmark::kMillisecond);
}

using BenchmarkFunction = void (*)(benchmark::State&);

// Registers `baseline` and `compared` at each cap, each pair in turn.
bool registerPairs(const char* baselineName, BenchmarkFunction baseline, const char* comparedName,
                   BenchmarkFunction compared, int gridSize, std::vector<int> caps)
{
    for (int cap : caps) {
        benchmark::RegisterBenchmark(baselineName, baseline)->Apply(gridsAndCaps)->Args({gridSize, cap});
        benchmark::RegisterBenchmark(comparedName, compared)->Apply(gridsAndCaps)->Args({gridSize, cap});
    }
    return true;
}

// The machine's limit for the step on each target: CPU seconds per lane-step,
// the lowest measured so far in this run (other work on the machine only
// ever slows a measurement down).
std::map<std::int64_t, double>& stepLimits()
{
    static std::map<std::int64_t, double> limits;
    return limits;
}

// Steps per vector of one call of the limit's loop: long enough that the
// call's start and end vanish, short enough for many repetitions.
constexpr std::int64_t LIMIT_STEPS = 1 << 14;

void BM_StepLimit(benchmark::State& bench, std::int64_t target, bool eightVectors)
{
    hwy::SetSupportedTargetsForTest(target);
    const auto laneStepsPerCall = static_cast<double>(LIMIT_STEPS * lanesOfDispatchedTarget() * (eightVectors ? 8 : 4));
    std::int64_t counted = 0;
    const double start = nowSeconds();
    for (auto _ : bench) {
        counted += stepNeverEscaping(LIMIT_STEPS, eightVectors);
    }
    const double seconds = nowSeconds() - start;
    hwy::SetSupportedTargetsForTest(0);
    benchmark::DoNotOptimize(counted);
    const double perLaneStep = seconds / (static_cast<double>(bench.iterations()) * laneStepsPerCall);
    const auto known = stepLimits().find(target);
    stepLimits()[target] = known == stepLimits().end() ? perLaneStep : std::min(known->second, perLaneStep);
    bench.counters["ns_per_lane_step"] = 1e9 * perLaneStep;
    bench.SetLabel(hwy::TargetName(target));
}

// The exact work of rows 0 to endRow - 1 of a grid: the steps of their
// samples that the cardioid and bulb shortcut does not settle, as the plain
// loop takes them.
double exactWork(const ViewerState& state, int endRow)
{
    const std::vector<double> columnCx = sampleCoordinates(WINDOW_LEFT, state.gridSize);
    const std::vector<double> rowCy = sampleCoordinates(WINDOW_BOTTOM, state.gridSize);
    const std::uint16_t* height = state.heights.values.get();
    double steps = 0.0;
    for (int i = 0; i < endRow; ++i) {
        for (double cx : columnCx) {
            steps += settledByShortcut(cx, rowCy[static_cast<std::size_t>(i)])
                         ? 0.0
                         : plainSteps(*height, state.maxIterations);
            ++height;
        }
    }
    return steps;
}

// computeFractal's kernel and mask on one target, against the plain loop
// timed just before it and against the grid's work at the target's limit.
// The kernel steps only the rows below the mirrored half (stepped_M of the
// work); x_limit counts the whole grid's work, x_stepped only what it steps.
void BM_KernelAgainstLimit(benchmark::State& bench, std::int64_t target)
{
    ViewerState state = stateOfArguments(bench);
    const double work = exactWork(state, state.gridSize);
    const double stepped = exactWork(state, firstMirroredRow(state.gridSize));
    hwy::SetSupportedTargetsForTest(target);
    const double seconds = timeComputation(bench, state, fillFast, pairName(state), false);
    hwy::SetSupportedTargetsForTest(0);
    const auto limit = stepLimits().find(target);
    if (limit != stepLimits().end()) {
        bench.counters["x_limit"] = seconds / (work * limit->second);
        bench.counters["x_stepped"] = seconds / (stepped * limit->second);
    }
    bench.counters["work_M"] = work * 1e-6;
    bench.counters["stepped_M"] = stepped * 1e-6;
}

// The grids of the table against the limit, each with its plain loop first:
// timed whole at (2048, 25), over every 64th row elsewhere, where it runs
// for seconds.
struct LimitGrid {
    int gridSize;
    int maxIterations;
    bool plainWhole;
};

constexpr LimitGrid LIMIT_GRIDS[] = {{2048, 25, true},   {2048, 250, false}, {2048, 400, false},
                                     {4096, 100, false}, {8192, 25, false},  {16384, 25, false}};

bool registerLimitTable()
{
    const std::vector<std::int64_t> targets = escapeKernelTargets();
    for (std::int64_t target : targets) {
        for (bool eight : {false, true}) {
            const std::string name = std::string("BM_StepLimit/") + hwy::TargetName(target) + (eight ? "/8" : "/4");
            benchmark::RegisterBenchmark(name.c_str(), BM_StepLimit, target, eight);
        }
    }
    for (const LimitGrid& grid : LIMIT_GRIDS) {
        if (grid.plainWhole) {
            benchmark::RegisterBenchmark("BM_LimitTable_Plain", BM_ComputeFractalPlain)
                ->Apply(gridsAndCaps)
                ->Args({grid.gridSize, grid.maxIterations});
        } else {
            benchmark::RegisterBenchmark("BM_LimitTable_PlainEstimated", BM_ComputeFractalPlainEstimated)
                ->Apply(gridsAndCaps)
                ->Args({grid.gridSize, grid.maxIterations})
                ->UseManualTime()
                ->Iterations(1);
        }
        for (std::int64_t target : targets) {
            const std::string name = std::string("BM_LimitTable_Kernel/") + hwy::TargetName(target);
            benchmark::RegisterBenchmark(name.c_str(), BM_KernelAgainstLimit, target)
                ->Apply(gridsAndCaps)
                ->Args({grid.gridSize, grid.maxIterations});
        }
    }
    return true;
}

} // namespace

// The limit of the step on every target, then computeFractal against it.
[[maybe_unused]] static const bool limitTable = registerLimitTable();

// Each baseline is registered right before the line it is compared with.
BENCHMARK(BM_ComputeFractalPlain)->Apply(gridsAndCaps)->Args({128, 25});
BENCHMARK(BM_ComputeFractalFast)->Apply(gridsAndCaps)->Args({128, 25})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeFractalPlain)->Apply(gridsAndCaps)->Args({2048, 25});
BENCHMARK(BM_ComputeFractalFast)->Apply(gridsAndCaps)->Args({2048, 25});
BENCHMARK(BM_ComputeFractalPlain)->Apply(gridsAndCaps)->Args({2048, 1000});
BENCHMARK(BM_ComputeFractalFast)->Apply(gridsAndCaps)->Args({2048, 1000});
BENCHMARK(BM_ComputeFractalPlain)->Apply(gridsAndCaps)->Args({4096, 250});
BENCHMARK(BM_ComputeFractalFast)->Apply(gridsAndCaps)->Args({4096, 250});
BENCHMARK(BM_ComputeFractalPlainEstimated)->Apply(gridsAndCaps)->Args({2048, 65525})->UseManualTime()->Iterations(1);
BENCHMARK(BM_ComputeFractalFast)->Apply(gridsAndCaps)->Args({2048, 65525});
// The largest grids, warm (their storage kept from one run to the next), as
// the wait after '+' is measured against them (bench/key_to_frame.py).
BENCHMARK(BM_ComputeFractalFast)->Apply(gridsAndCaps)->Args({8192, 25});
BENCHMARK(BM_ComputeFractalFast)->Apply(gridsAndCaps)->Args({16384, 25});

// Where one stepping gives way to the next: blocks alone against the refill
// alone at low caps; then, as computeFractal steps, blocks of 32 steps and
// the refill without cycle detection (the baseline) against the same with
// it; and blocks of 32 steps against 64.
constexpr int ALL_BLOCKS = 1 << 30;
[[maybe_unused]] static const bool blocksAgainstRefill =
    registerPairs("BM_RefillAlone_baseline", BM_Stepping<0, false, true>, "BM_BlocksAlone",
                  BM_Stepping<ALL_BLOCKS, false, false>, 2048, {25, 50, 100, 200, 1000});
[[maybe_unused]] static const bool cyclesAgainstNone =
    registerPairs("BM_Blocks32Refill_baseline", BM_Stepping<32, false, true>, "BM_Blocks32RefillCycles",
                  BM_Stepping<32, true, false>, 2048, {250, 500, 1000, 65525});
[[maybe_unused]] static const bool blockLengths =
    registerPairs("BM_Blocks32RefillCycles_baseline", BM_Stepping<32, true, true>, "BM_Blocks64RefillCycles",
                  BM_Stepping<64, true, false>, 2048, {250, 1000, 65525});
