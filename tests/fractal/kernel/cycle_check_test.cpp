// The kernel's cycle check on its own, on every instruction set compiled in
// that this processor runs. The bit-identity tests cannot see this stage
// fail: a check that never catches a cycle, or catches only some periods,
// leaves every height right and merely runs orbits in the set to the cap.
// Here lanes step as the refill steps them and are checked every
// CHECK_INTERVAL steps, from several first checks: orbits that settle on a
// cycle must be caught after a true repeat and soon after they settle, and
// orbits that linger and then escape must not be caught.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "fractal/kernel/cycle_check_test.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "fractal/kernel/cycle_check-inl.h"
#include "fractal/kernel/orbit_step-inl.h"
#include "fractal/kernel/vector_types-inl.h"

#include <cstddef>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace cycle_check_test {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;
using escape_kernel::CHECK_INTERVAL;
using namespace escape_kernel::HWY_NAMESPACE;

// Steps the points (cx[k], cy[k]) of one vector from 0, checks them after
// every step t with t % CHECK_INTERVAL == firstCheck, and stores for each
// lane the step at which it was caught in a cycle: 0 if it escaped first or
// was not caught within maxSteps. Returns the lanes of the vector.
std::size_t StepsToCatch(const double* cx, const double* cy, std::int64_t firstCheck, std::int64_t maxSteps,
                         std::int64_t* caughtAt)
{
    const D d;
    const DI di;
    const V pointX = hn::LoadU(d, cx);
    const V pointY = hn::LoadU(d, cy);
    V x = hn::Zero(d), y = x, xsq = x, ysq = x;
    V savedX = noSavedState(d), savedY = savedX;
    M done = hn::FirstN(d, 0);
    VI caught = hn::Zero(di);
    for (std::int64_t t = 1; t <= maxSteps && !hn::AllTrue(d, done); ++t) {
        done = hn::Or(done, stepOrbit(d, x, y, xsq, ysq, pointX, pointY));
        if (t % CHECK_INTERVAL == firstCheck) {
            const M caughtNow = hn::AndNot(done, caughtInCycle(d, x, y, savedX, savedY, hn::Set(di, t)));
            caught = hn::IfThenElse(hn::RebindMask(di, caughtNow), hn::Set(di, t), caught);
            done = hn::Or(done, caughtNow);
        }
    }
    hn::StoreU(caught, di, caughtAt);
    return hn::Lanes(d);
}

} // namespace HWY_NAMESPACE
} // namespace cycle_check_test
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "fractal/kernel/escape_kernel_for_tests.h"
#include "fractal/kernel/tunables.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <bit>
#include <map>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

// The table and the call through it stay inside the namespace and name the
// per-target function unqualified, as the kernel's do: a build that compiles
// a single target (the browser's) turns HWY_DYNAMIC_DISPATCH(F) into that
// target's namespace followed by F.
namespace cycle_check_test {
HWY_EXPORT(StepsToCatch);

std::size_t dispatchStepsToCatch(const double* cx, const double* cy, std::int64_t firstCheck, std::int64_t maxSteps,
                                 std::int64_t* caughtAt)
{
    return HWY_DYNAMIC_DISPATCH(StepsToCatch)(cx, cy, firstCheck, maxSteps, caughtAt);
}
} // namespace cycle_check_test

namespace {

using escape_kernel::CHECK_INTERVAL;

struct OrbitPoint {
    const char* name;
    double cx, cy;
    bool settles; // on a cycle, exactly; otherwise it escapes after lingering
};

// Periods 1 to 16 (the period the doubles repeat with, rounding included),
// settling at once or over hundreds of steps, and slow escapes from beside
// the cusp and the neck.
const OrbitPoint POINTS[] = {
    {"centre of the cardioid, period 1", 0.0, 0.0, true},
    {"centre of the period-2 bulb", -1.0, 0.0, true},
    {"centre of the upper period-3 bulb", -0.12256116687665362, 0.74486176661974424, true},
    {"centre of the real period-3 component", -1.7548776662466927, 0.0, true},
    {"centre of the period-4 bulb on the cardioid", 0.28227139076691, 0.53006061757852, true},
    {"inside the cardioid, period 2", -0.5, 0.3, true},
    {"near the period-4 bulb on the cardioid, period 4", 0.2, 0.5, true},
    {"near the period-4 bulb on the cardioid, period 8", 0.3, 0.55, true},
    {"off the centre of the upper period-3 bulb, period 3", -0.12, 0.72, true},
    {"left of the real period-3 component, period 6", -1.77, 0.0, true},
    {"inside the real period-4 component, period 16", -1.3, 0.05, true},
    {"right of the cusp", 0.25 + 1e-7, 0.0, false},
    {"above the neck", -0.75, 1e-4, false},
    {"above and right of the cusp", 0.26, 0.0016, false},
};

// Steps each lane may take; every point above settles or escapes well within.
constexpr std::int64_t MAX_STEPS = 65525;

// Where the plain loop's orbit first repeats a state: the step of its first
// visit and the period, both 0 when it escapes or does not repeat. States are
// compared bit for bit, as the kernel does.
std::pair<std::int64_t, std::int64_t> firstRepeat(double cx, double cy)
{
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::int64_t> seen;
    double x = 0.0, y = 0.0, xsq = 0.0, ysq = 0.0;
    for (std::int64_t t = 1; t <= MAX_STEPS; ++t) {
        y = 2.0 * (x * y) + cy;
        x = (xsq - ysq) + cx;
        xsq = x * x;
        ysq = y * y;
        if (x >= 2.0 || y >= 2.0 || x <= -2.0 || y <= -2.0) {
            return {0, 0};
        }
        const auto [at, inserted] =
            seen.emplace(std::pair{std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(y)}, t);
        if (!inserted) {
            return {at->second, t - at->second};
        }
    }
    return {0, 0};
}

// The step at which each point is caught, by the kernel's check on the
// dispatched target.
std::vector<std::int64_t> stepsToCatch(std::int64_t firstCheck)
{
    std::vector<double> cx, cy;
    for (const OrbitPoint& point : POINTS) {
        cx.push_back(point.cx);
        cy.push_back(point.cy);
    }
    // A whole vector is loaded and stored at every point.
    cx.resize(cx.size() + escape_kernel::MAX_LANES_ANY_TARGET, 0.0);
    cy.resize(cy.size() + escape_kernel::MAX_LANES_ANY_TARGET, 0.0);
    std::vector<std::int64_t> caught(cx.size(), -1);
    for (std::size_t k = 0; k < std::size(POINTS);) {
        k += cycle_check_test::dispatchStepsToCatch(&cx[k], &cy[k], firstCheck, MAX_STEPS, &caught[k]);
    }
    caught.resize(std::size(POINTS));
    return caught;
}

TEST(CycleCheck, CatchesSettledOrbitsSoonAndNeverThoseThatEscape)
{
    const std::vector<std::int64_t> targets = escapeKernelTargets();
    ASSERT_FALSE(targets.empty());
    for (std::int64_t target : targets) {
        hwy::SetSupportedTargetsForTest(target);
        SCOPED_TRACE(std::string("target ") + hwy::TargetName(target));
        const auto interval = static_cast<std::int64_t>(CHECK_INTERVAL);
        for (std::int64_t firstCheck : {std::int64_t{0}, interval / 2 - 1, interval - 1}) {
            SCOPED_TRACE("first check after step " + std::to_string(firstCheck == 0 ? interval : firstCheck));
            const std::vector<std::int64_t> caught = stepsToCatch(firstCheck);
            for (std::size_t k = 0; k < std::size(POINTS); ++k) {
                SCOPED_TRACE(POINTS[k].name);
                const auto [start, period] = firstRepeat(POINTS[k].cx, POINTS[k].cy);
                ASSERT_EQ(period > 0, POINTS[k].settles);
                if (!POINTS[k].settles) {
                    EXPECT_EQ(caught[k], 0);
                    continue;
                }
                // Checks fall a multiple of CHECK_INTERVAL apart, so a repeat
                // shows between two of them every lcm(period, interval)
                // steps; a saved state lasts about as long as the steps
                // before it, so one on the cycle lasts long enough within
                // about twice the steps to settle or to see a repeat.
                const std::int64_t repeatSeen = std::lcm(period, interval);
                EXPECT_GE(caught[k], start + period);
                EXPECT_LE(caught[k], 4 * (start + repeatSeen) + 2 * interval);
            }
        }
    }
    hwy::SetSupportedTargetsForTest(0);
}

} // namespace

#endif // HWY_ONCE
