// The camera's sines and cosines at every half degree it can turn to,
// against the correctly rounded values of an independent computation at 80
// digits (tools/camera-trig-reference.py): the same doubles on every
// platform, whatever its C library gives.
#include "camera_trig_reference.h"
#include "input/camera.h"
#include "input/camera_trig.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

TEST(CameraTrig, EveryReachableAngleIsCorrectlyRounded)
{
    int checked = 0;
    for (const CameraTrigReference& row : CAMERA_TRIG_REFERENCE) {
        const double x = (row.halfDegrees / 2.0) * DEG_TO_RAD;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(cameraSin(x)), row.sine) << "sin of " << row.halfDegrees / 2.0;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(cameraCos(x)), row.cosine) << "cos of " << row.halfDegrees / 2.0;
        ++checked;
    }
    EXPECT_EQ(checked, 1080) << "-90 to 449.5 degrees in half degrees";
}

// Far outside the camera's angles the values are still sines and cosines:
// odd and even exactly, on the unit circle, and near what any C library
// gives (whose own reduction of large arguments may be looser than ours).
TEST(CameraTrig, LargeAndNegativeArgumentsStaySinesAndCosines)
{
    for (const double x : {1e-9, 0.5, 3.5, 7.0, 1000.25, 12345.678, 1e6}) {
        const double s = cameraSin(x);
        const double c = cameraCos(x);
        EXPECT_EQ(cameraSin(-x), -s) << x;
        EXPECT_EQ(cameraCos(-x), c) << x;
        EXPECT_NEAR(s * s + c * c, 1.0, 4e-16) << x;
        EXPECT_NEAR(s, std::sin(x), 1e-12) << x;
        EXPECT_NEAR(c, std::cos(x), 1e-12) << x;
    }
}

} // namespace
