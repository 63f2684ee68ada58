// Alloy values of a ternary from its end binaries with bowing.
#pragma once

#include <vector>

namespace sq3::materialinterpolation {

// x a + (1 - x) b - (1 - x) x c: a of binary(x), b of binary(1-x), c the
// bowing parameter. x = 1 gives a, x = 0 gives b.
double interpolateinclbowing(double x, double a, double b, double c);

// The same element by element; the result has the length of a, and b and c
// must be at least as long.
std::vector<double> interpolateinclbowingv(double x, const std::vector<double>& a,
                                           const std::vector<double>& b, const std::vector<double>& c);

} // namespace sq3::materialinterpolation
