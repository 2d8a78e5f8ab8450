// The cardioid and bulb shortcut's test without square roots, against the
// multiplier it stands for.
#include "fractal/kernel/shortcut.h"
#include "multiplier_curves.h"

#include <gtest/gtest.h>

#include <complex>
#include <string>

namespace {

// The shortcut's test without square roots against the multiplier it stands
// for: settled on every curve inside the bound (the small one lies in the
// disc the test decides first), on none outside it, on both regions.
TEST(Shortcut, SettlesInsideTheMultiplierBoundOnly)
{
    for (double magnitude : {0.25, 0.9, 0.998, 0.9988, 0.9992, 1.0}) {
        SCOPED_TRACE("multiplier magnitude " + std::to_string(magnitude));
        const bool inside = magnitude < SHORTCUT_MULTIPLIER_BOUND;
        for (std::complex<double> c : multiplierCurves(magnitude, 1024)) {
            EXPECT_EQ(settledByShortcut(c.real(), c.imag()), inside) << c.real() << " + " << c.imag() << "i";
        }
    }
}

} // namespace
