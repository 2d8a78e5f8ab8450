// Sine and cosine in double-double arithmetic, rounded once.
#include "input/camera_trig.h"

#include <cmath>
#include <cstdint>

namespace {

// A value as an unevaluated sum hi + lo, |lo| at most half a unit in the
// last place of hi.
struct DoubleDouble {
    double hi;
    double lo;
};

DoubleDouble twoSum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

DoubleDouble quickTwoSum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// Dekker's exact product, by splitting each factor into halves: no fused
// multiply-add, which the program never uses.
DoubleDouble twoProduct(double a, double b)
{
    constexpr double SPLITTER = 134217729.0; // 2^27 + 1
    const double ca = SPLITTER * a;
    const double ah = ca - (ca - a);
    const double al = a - ah;
    const double cb = SPLITTER * b;
    const double bh = cb - (cb - b);
    const double bl = b - bh;
    const double p = a * b;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

DoubleDouble add(DoubleDouble x, DoubleDouble y)
{
    DoubleDouble s = twoSum(x.hi, y.hi);
    const DoubleDouble t = twoSum(x.lo, y.lo);
    s = quickTwoSum(s.hi, s.lo + t.hi);
    return quickTwoSum(s.hi, s.lo + t.lo);
}

DoubleDouble multiply(DoubleDouble x, DoubleDouble y)
{
    const DoubleDouble p = twoProduct(x.hi, y.hi);
    return quickTwoSum(p.hi, p.lo + (x.hi * y.lo + x.lo * y.hi));
}

DoubleDouble divide(DoubleDouble x, double d)
{
    const double q1 = x.hi / d;
    const DoubleDouble p = twoProduct(q1, d);
    const DoubleDouble s = twoSum(x.hi, -p.hi);
    const double q2 = (s.hi + ((s.lo - p.lo) + x.lo)) / d;
    return quickTwoSum(q1, q2);
}

// pi/2 in four parts: the first three of 33 bits each, so that their
// products with a quadrant count below 2^20 are exact.
constexpr double PIO2_1 = 1.57079632673412561417e+00;
constexpr double PIO2_2 = 6.07710050630396597660e-11;
constexpr double PIO2_3 = 2.02226624871116645580e-21;
constexpr double PIO2_4 = 8.47842766036889956997e-32;
constexpr double TWO_OVER_PI = 6.36619772367581382433e-01;

// x less n * pi/2 for the nearest quadrant count n, in double-double; n is
// returned in `quadrant`.
DoubleDouble reduced(double x, std::int64_t& quadrant)
{
    const double n = std::floor(x * TWO_OVER_PI + 0.5);
    quadrant = static_cast<std::int64_t>(n);
    DoubleDouble r = twoSum(x - n * PIO2_1, -(n * PIO2_2));
    r = add(r, {-(n * PIO2_3), 0.0});
    const DoubleDouble last = twoProduct(n, PIO2_4);
    return add(r, {-last.hi, -last.lo});
}

// Terms of the series, enough for |r| <= pi/4 to about 2^-110.
constexpr int SERIES_TERMS = 16;

// sin r (odd) or cos r (even) by its series in r^2, summed from the
// smallest term up.
DoubleDouble series(DoubleDouble r, bool odd)
{
    const DoubleDouble r2 = multiply(r, r);
    // 1 / (2k + odd)! for k = 0 .. SERIES_TERMS - 1, with alternating signs.
    DoubleDouble coefficient[SERIES_TERMS];
    const double first = odd ? 1.0 : 0.0;
    DoubleDouble factorial = {1.0, 0.0};
    for (int k = 0; k < SERIES_TERMS; ++k) {
        coefficient[k] = factorial;
        factorial = divide(divide(factorial, 2.0 * k + 1.0 + first), -(2.0 * k + 2.0 + first));
    }
    DoubleDouble sum = coefficient[SERIES_TERMS - 1];
    for (int k = SERIES_TERMS - 2; k >= 0; --k) {
        sum = add(multiply(sum, r2), coefficient[k]);
    }
    return odd ? multiply(sum, r) : sum;
}

// sin (x + shift * pi/2): the quadrant picks the series and its sign.
double sinOfQuadrant(double x, int shift)
{
    std::int64_t quadrant = 0;
    const DoubleDouble r = reduced(x, quadrant);
    const int q = static_cast<int>(((quadrant + shift) % 4 + 4) % 4);
    const DoubleDouble value = series(r, q % 2 == 0);
    const DoubleDouble rounded = quickTwoSum(value.hi, value.lo);
    return q < 2 ? rounded.hi : -rounded.hi;
}

} // namespace

double cameraSin(double x)
{
    return sinOfQuadrant(x, 0);
}

double cameraCos(double x)
{
    return sinOfQuadrant(x, 1);
}
