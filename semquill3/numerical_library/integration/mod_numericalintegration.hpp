// Integration in one variable: Simpson's rule from successive refinements of
// the trapezoidal rule for a function, and the overlapping-parabola rule for
// tabulated data.
#pragma once

#include <cmath>
#include <optional>
#include <span>

namespace sq3::mod_numericalintegration {

inline constexpr int qsimp_max_stages = 20;
inline constexpr double qsimp_tolerance = 1e-6;

namespace detail {
void qsimp_not_converged(int stage);
}

// Trapezoidal estimate of stage n of the integral of f over [a, b]. For n > 1
// s must hold the estimate of stage n - 1; the stage adds 2^(n-2) midpoints.
template <class F> void trapzd(F&& f, double a, double b, double& s, int n) {
    if (n == 1) {
        const double fa = f(a);
        const double fb = f(b);
        s = 0.5 * (b - a) * (fa + fb);
        return;
    }
    const long long k = 1LL << (n - 2);
    const double d = (b - a) / static_cast<double>(k);
    double x = a + 0.5 * d;
    double t = 0.0;
    for (long long i = 0; i < k; ++i, x += d)
        t += f(x);
    s = 0.5 * (s + d * t);
}

// Simpson estimate of the integral of f over [a, b]. From stage 6 on an
// estimate is accepted when it changed by less than 1e-6 relative to the
// previous one (or both are exactly 0); after stage 20 the last estimate is
// returned with an error line, and the run goes on.
template <class F> void qsimp(F&& f, double a, double b, double& s) {
    double trapezoid = 0.0;
    double previous_trapezoid = 0.0;
    double previous_simpson = 0.0;
    for (int j = 1; j <= qsimp_max_stages; ++j) {
        trapzd(f, a, b, trapezoid, j);
        s = (4.0 * trapezoid - previous_trapezoid) / 3.0;
        if (j > 5) {
            if (std::abs(s - previous_simpson) < qsimp_tolerance * std::abs(previous_simpson) ||
                (s == 0.0 && previous_simpson == 0.0))
                return;
        }
        previous_simpson = s;
        previous_trapezoid = trapezoid;
    }
    detail::qsimp_not_converged(qsimp_max_stages);
}

// Integral of the tabulated arrayv over abscissav from the abscissa at index
// lowerlimit to the one at index upperlimit (indices from 1; default the
// first and the last). Sizes, limits and the status of the tabulated rule
// are checked; any failure stops the run.
double integratearray(std::span<const double> abscissav, std::span<const double> arrayv,
                      std::optional<int> lowerlimit = std::nullopt,
                      std::optional<int> upperlimit = std::nullopt);

} // namespace sq3::mod_numericalintegration
