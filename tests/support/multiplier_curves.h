// Points where the cardioid's fixed point and the period-2 bulb's 2-cycle
// have a multiplier of a given magnitude: the curves the kernel's shortcut is
// drawn inside, for the shortcut's own test and the kernel's.
#pragma once

#include <complex>
#include <numbers>
#include <vector>

// Points on the curves where the cardioid's fixed point and the bulb's
// 2-cycle have a multiplier of the given magnitude, one point per entry.
inline std::vector<std::complex<double>> multiplierCurves(double magnitude, int points)
{
    std::vector<std::complex<double>> curve;
    for (int t = 0; t < points; ++t) {
        const double angle = 2.0 * std::numbers::pi * (t + 0.5) / points;
        const std::complex<double> lambda = std::polar(magnitude, angle);
        curve.push_back(lambda / 2.0 - lambda * lambda / 4.0);
        curve.push_back(-1.0 + lambda / 4.0);
    }
    return curve;
}
