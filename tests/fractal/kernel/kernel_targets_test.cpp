// The instruction sets the kernel runs on this processor. Under an emulated
// arm64 processor the run says, in VELLACOR_EMULATED_SVE_BITS, the SVE vector
// length it asked the emulator for (0: SVE switched off), and the list must
// be exactly what such a processor runs of the targets compiled in: an
// emulator option that was ignored would otherwise leave the bit-identity
// tests passing on fewer instruction sets than the run is there to check.
// The expectation is worked out from the installed Highway's targets, so it
// holds for every Highway version.
#include "fractal/kernel/escape_kernel.h"
#include "fractal/kernel/escape_kernel_for_tests.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::string targetNames(const std::vector<std::int64_t>& targets)
{
    std::string names;
    for (std::int64_t target : targets) {
        if (!names.empty()) {
            names += ' ';
        }
        names += hwy::TargetName(target);
    }
    return names;
}

// Whether the emulator's processor (qemu's "max": every Arm feature, with
// the given SVE vector length in bits, 0 for none) runs `target`. Of the SVE
// targets, SVE_256 needs vectors of exactly 256 bits and SVE2_128 of exactly
// 128; the other SVE targets run at any length. Every other target needs
// only features that processor has.
bool emulatedProcessorRuns(std::int64_t target, int sveBits)
{
    constexpr std::int64_t SVE_TARGETS = HWY_SVE | HWY_SVE2 | HWY_SVE_256 | HWY_SVE2_128;
    if ((target & SVE_TARGETS) == 0) {
        return true;
    }
    if (target == HWY_SVE_256) {
        return sveBits == 256;
    }
    if (target == HWY_SVE2_128) {
        return sveBits == 128;
    }
    return sveBits > 0;
}

TEST(KernelTargets, AreTheOnesThisProcessorRuns)
{
    const std::vector<std::int64_t> running = escapeKernelTargets();
    ASSERT_FALSE(running.empty());
    std::cout << "kernel targets compiled: " << targetNames(escapeKernelCompiledTargets()) << '\n'
              << "kernel targets on this processor: " << targetNames(running) << '\n';
    const char* sveBits = std::getenv("VELLACOR_EMULATED_SVE_BITS");
    if (sveBits == nullptr) {
        return;
    }
    std::vector<std::int64_t> expected;
    for (std::int64_t target : escapeKernelCompiledTargets()) {
        if (emulatedProcessorRuns(target, std::atoi(sveBits))) {
            expected.push_back(target);
        }
    }
    EXPECT_EQ(targetNames(running), targetNames(expected)) << "SVE vector length " << sveBits << " bits";
}

// The program's one computation dispatches at run time to the best target
// this processor runs: a build that fell back to the baseline would compute
// the same heights several times slower, and no other test would see it.
TEST(KernelTargets, TheProgramComputesOnTheBestTarget)
{
    hwy::SetSupportedTargetsForTest(0);
    std::vector<std::uint16_t> heights(128 * 128);
    const std::int64_t ran = computeHeights(heights.data(), 128, 25, false);
    EXPECT_STREQ(hwy::TargetName(ran), hwy::TargetName(escapeKernelTargets().front()));
}

} // namespace
