// Integral of tabulated data by overlapping parabolas.
//
// The data are values y(i) at strictly increasing abscissas x(i), i = 1..n,
// spaced arbitrarily. Between the limits xlo <= xup (which need not be
// abscissas) the integrand is approximated interval by interval: on an inner
// interval [x(i), x(i+1)] by the mean of the parabola through x(i-1), x(i),
// x(i+1) and the parabola through x(i), x(i+1), x(i+2); on the first and the
// last interval, and on the stretches between a limit and the nearest abscissa
// inside the limits, by the one parabola through the three outermost
// abscissas on that side. Only abscissas between the limits (inclusive) are
// used. The rule integrates polynomials of degree 2 exactly; on a smoothly
// graded grid its error on smooth data falls as the fourth power of the
// spacing.
//
// Special cases: equal limits give 0 whatever n is; with n = 2 the straight
// line through the two points is integrated from xlo to xup (the trapezoid
// rule).
#pragma once

#include <span>

namespace sq3::tabulated_integration {

// Status codes of davint.
enum davint_code : int {
    davint_ok = 1,              // the integral was computed
    davint_limits_reversed = 2, // xup < xlo
    davint_too_few_points = 3,  // fewer than 3 abscissas in [xlo, xup] (and no special case)
    davint_not_increasing = 4,  // x(i+1) <= x(i) for some i
    davint_too_few_values = 5   // n < 2
};

// Integral of y over [xlo, xup] from the first n entries of x and y. ans is 0
// for every code other than davint_ok. n must not exceed the lengths of x and y.
void davint(std::span<const double> x, std::span<const double> y, int n, double xlo, double xup, double& ans,
            int& ierr);

} // namespace sq3::tabulated_integration
