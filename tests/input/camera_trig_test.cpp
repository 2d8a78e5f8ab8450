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

// Far outside the camera's angles the values are still sines and cosines.
TEST(CameraTrig, LargeAndNegativeArgumentsStayClose)
{
    for (const double x : {-1000.25, -3.5, 0.0, 1e-9, 7.0, 12345.678, 1e6}) {
        EXPECT_NEAR(cameraSin(x), std::sin(x), 1e-15) << x;
        EXPECT_NEAR(cameraCos(x), std::cos(x), 1e-15) << x;
    }
}

} // namespace
