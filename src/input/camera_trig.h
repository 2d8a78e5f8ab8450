// The camera's sines and cosines, correctly rounded: one definition that
// no C runtime decides, so that a step of the camera lands on the same
// float on every platform. C libraries give other doubles at some of the
// angles the camera turns to (glibc at 5 of the half degrees, msvcrt at 9),
// by up to 76 units in the last place.
//
// The argument is reduced by pi/2 in four parts and the series is summed in
// double-double arithmetic (about 106 bits) made of plain double operations
// only, nothing fused; the result is that value rounded once to the nearest
// double. Correctly rounded for |x| < 2^20 * pi/2, far beyond any angle the
// camera reaches; beyond that still the same double on every platform.
#pragma once

double cameraSin(double x);
double cameraCos(double x);
