#include "tabulated_integration/davint.hpp"

#include <stdexcept>

namespace sq3::tabulated_integration {

namespace {

// Integral over [a, b] of the parabola through (x0, y0), (x1, y1), (x2, y2),
// written in Newton form about x0: p(x) = y0 + d1 t + d2 t (t - h1), t = x - x0.
double parabola_integral(const double* x, const double* y, double a, double b) {
    const double h1 = x[1] - x[0];
    const double d1 = (y[1] - y[0]) / h1;
    const double d2 = ((y[2] - y[1]) / (x[2] - x[1]) - d1) / (x[2] - x[0]);
    auto primitive = [&](double xx) {
        const double t = xx - x[0];
        return y[0] * t + d1 * t * t * 0.5 + d2 * (t * t * t / 3.0 - h1 * t * t * 0.5);
    };
    return primitive(b) - primitive(a);
}

} // namespace

void davint(std::span<const double> x, std::span<const double> y, int n, double xlo, double xup, double& ans,
            int& ierr) {
    ans = 0.0;
    if (xlo == xup) {
        ierr = davint_ok;
        return;
    }
    if (n < 2) {
        ierr = davint_too_few_values;
        return;
    }
    if (static_cast<std::size_t>(n) > x.size() || static_cast<std::size_t>(n) > y.size())
        throw std::out_of_range("davint: n exceeds the length of the abscissas or the values");
    for (int i = 1; i < n; ++i) {
        if (!(x[i] > x[i - 1])) {
            ierr = davint_not_increasing;
            return;
        }
    }
    if (xup < xlo) {
        ierr = davint_limits_reversed;
        return;
    }
    if (n == 2) {
        const double slope = (y[1] - y[0]) / (x[1] - x[0]);
        const double fl = y[0] + slope * (xlo - x[0]);
        const double fr = y[1] + slope * (xup - x[1]);
        ans = 0.5 * (fl + fr) * (xup - xlo);
        ierr = davint_ok;
        return;
    }

    // First and last abscissa inside [xlo, xup] (0-based), by a linear pass
    // that stops as soon as both are known.
    int first = 0;
    while (first < n && x[first] < xlo)
        ++first;
    int last = n - 1;
    while (last >= 0 && x[last] > xup)
        --last;
    if (last - first + 1 < 3) {
        ierr = davint_too_few_points;
        return;
    }

    const double* px = x.data();
    const double* py = y.data();
    double sum = 0.0;
    // Left end: from xlo to the first abscissa and over the first interval,
    // with the first parabola.
    sum += parabola_integral(px + first, py + first, xlo, x[first + 1]);
    // Inner intervals: mean of the two parabolas that overlap there.
    for (int i = first + 1; i + 1 < last; ++i) {
        const double left = parabola_integral(px + i - 1, py + i - 1, x[i], x[i + 1]);
        const double right = parabola_integral(px + i, py + i, x[i], x[i + 1]);
        sum += 0.5 * (left + right);
    }
    // Right end: over the last interval and on to xup, with the last parabola.
    sum += parabola_integral(px + last - 2, py + last - 2, x[last - 1], xup);
    ans = sum;
    ierr = davint_ok;
}

} // namespace sq3::tabulated_integration
